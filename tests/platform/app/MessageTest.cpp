/*
 * Builds one BMessage holding a broad mix of field types, then puts it through lookup, failure,
 * editing, copying, flattening and printing. FullMessage makes the sample and ExpectFull checks
 * its contents, so a copied or unflattened message is held to the same values as a fresh one. The
 * two must change together: a field altered in the builder breaks the tests that call the checker.
 * Tests that edit the message build their own, so no state passes between them.
 */
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "platform/app/Message.h"
#include "platform/storage/Entry.h"
#include "platform/support/Diagnostics.h"

namespace {

// One message with every kind of field, several values under some names.
BMessage FullMessage()
{
    BMessage m('tyTT');
    m.AddString("t2view", "first");
    m.AddString("t2view", std::string("second"));
    m.AddInt8("i8", -8);
    m.AddInt16("i16", -1600);
    m.AddInt32("CellNr", 1);
    m.AddInt32("CellNr", 20);
    // The shift is done in 64 bits because 2^40 does not fit an int32, so a field cut to 32 bits
    // would show up.
    m.AddInt64("i64", -(int64(1) << 40));
    m.AddBool("be:value", true);
    m.AddFloat("f", 0.891f);
    m.AddDouble("d", 1.42);
    m.AddPointer("source", &m);
    entry_ref ref("/tmp/some folder/data file");
    m.AddRef("refs", &ref);
    m.AddPoint("where", BPoint(3.5f, -2));
    m.AddRect("frame", BRect(100, 100, 650, 320));
    const uint8 colour[4] = {39, 139, 139, 255};
    m.AddData("RGBColor", B_RGB_COLOR_TYPE, colour, 4);
    BMessage inner('ty_p');
    inner.AddString("name", "inner");
    m.AddMessage("inner", &inner);
    return m;
}

// Reads through the const lookups and checks index 1 as well as index 0 for "t2view". The pointer
// field and the number of values per name are not checked here, so callers needing them test them
// separately. A failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectFull(const BMessage& m)
{
    // A multi-character constant is an int, so the cast keeps the comparison with the unsigned
    // code free of mixed signs.
    EXPECT_EQ(m.what, uint32('tyTT'));
    const char* text = nullptr;
    ASSERT_EQ(m.FindString("t2view", &text), B_OK);
    EXPECT_STREQ(text, "first");
    ASSERT_EQ(m.FindString("t2view", 1, &text), B_OK);
    EXPECT_STREQ(text, "second");
    int8 i8 = 0;
    int16 i16 = 0;
    int32 i32 = 0;
    int64 i64 = 0;
    EXPECT_EQ(m.FindInt8("i8", &i8), B_OK);
    EXPECT_EQ(i8, -8);
    EXPECT_EQ(m.FindInt16("i16", &i16), B_OK);
    EXPECT_EQ(i16, -1600);
    EXPECT_EQ(m.FindInt32("CellNr", 1, &i32), B_OK);
    EXPECT_EQ(i32, 20);
    EXPECT_EQ(m.FindInt64("i64", &i64), B_OK);
    EXPECT_EQ(i64, -(int64(1) << 40));
    bool b = false;
    EXPECT_EQ(m.FindBool("be:value", &b), B_OK);
    EXPECT_TRUE(b);
    float f = 0;
    double d = 0;
    EXPECT_EQ(m.FindFloat("f", &f), B_OK);
    // Exact equality is intended: the value must come back bit for bit, with no rounding on the
    // way.
    EXPECT_EQ(f, 0.891f);
    EXPECT_EQ(m.FindDouble("d", &d), B_OK);
    EXPECT_EQ(d, 1.42);
    entry_ref ref;
    ASSERT_EQ(m.FindRef("refs", &ref), B_OK);
    EXPECT_EQ(ref.Path(), "/tmp/some folder/data file");
    EXPECT_STREQ(ref.name, "data file");
    BPoint p;
    EXPECT_EQ(m.FindPoint("where", &p), B_OK);
    EXPECT_EQ(p, BPoint(3.5f, -2));
    BRect r;
    EXPECT_EQ(m.FindRect("frame", &r), B_OK);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom, 320);
    const void* data = nullptr;
    ssize_t size = 0;
    ASSERT_EQ(m.FindData("RGBColor", B_RGB_COLOR_TYPE, &data, &size), B_OK);
    ASSERT_EQ(size, 4);
    // The bytes are the colour 39, 139, 139, 255 in hex, in the order they were added.
    EXPECT_EQ(memcmp(data, "\x27\x8b\x8b\xff", 4), 0);
    BMessage inner;
    ASSERT_EQ(m.FindMessage("inner", &inner), B_OK);
    EXPECT_EQ(inner.what, uint32('ty_p'));
    EXPECT_EQ(inner.FindString("name", &text), B_OK);
    EXPECT_STREQ(text, "inner");
}

} // namespace

TEST(Message, FieldsRoundTripByNameTypeAndIndex)
{
    BMessage m = FullMessage();
    ExpectFull(m);
    void* pointer = nullptr;
    EXPECT_EQ(m.FindPointer("source", &pointer), B_OK);
    EXPECT_EQ(pointer, &m);

    type_code type = 0;
    int32 count = 0;
    EXPECT_EQ(m.GetInfo("CellNr", &type, &count), B_OK);
    EXPECT_EQ(type, uint32(B_INT32_TYPE));
    EXPECT_EQ(count, 2);
    // Names are counted, not values: the builder adds 16 values, but "t2view" and "CellNr" hold
    // two each, which leaves 14.
    EXPECT_EQ(m.CountNames(B_ANY_TYPE), 14);
    EXPECT_EQ(m.CountNames(B_STRING_TYPE), 1);
    const char* name = nullptr;
    EXPECT_EQ(m.GetInfo(B_ANY_TYPE, 0, &name, &type, &count), B_OK);
    EXPECT_STREQ(name, "t2view");
    // "CellNr" is the only int32 name, so index 1 among names of that type is already past the
    // end.
    EXPECT_EQ(m.GetInfo(B_INT32_TYPE, 1, &name, &type), B_BAD_INDEX);
}

TEST(Message, FailuresSayWhy)
{
    BMessage m = FullMessage();
    // Both start with recognisable values, so a failed lookup that writes to its output is caught
    // after the table.
    const char* text = "unchanged";
    int32 value = 7;
    struct Case
    {
        const char* what;
        status_t got;
        status_t want;
    } cases[] = {
        {"missing name", m.FindString("nothing", &text), B_NAME_NOT_FOUND},
        {"other type", m.FindString("CellNr", &text), B_BAD_TYPE},
        {"past the last value", m.FindInt32("CellNr", 2, &value), B_BAD_INDEX},
        {"negative index", m.FindInt32("CellNr", -1, &value), B_BAD_INDEX},
        {"add of another type", m.AddInt32("t2view", 5), B_BAD_TYPE},
        {"replace of another type", m.ReplaceString("CellNr", "x"), B_BAD_TYPE},
        {"replace missing", m.ReplaceInt32("nothing", 1), B_NAME_NOT_FOUND},
        {"replace past the end", m.ReplaceInt32("CellNr", 5, 1), B_BAD_INDEX},
        {"data of another type", m.FindData("RGBColor", B_RAW_TYPE, nullptr, nullptr), B_BAD_TYPE},
        {"null string", m.AddString("s", static_cast<const char*>(nullptr)), B_BAD_VALUE},
        {"remove missing", m.RemoveName("nothing"), B_NAME_NOT_FOUND},
    };
    // The calls already ran, in order and on the same message, while the table was initialised;
    // this loop only compares their results.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_STREQ(text, "unchanged");
    EXPECT_EQ(value, 7);
    // Any type finds the field whatever it holds.
    EXPECT_EQ(m.FindData("RGBColor", B_ANY_TYPE, nullptr, nullptr), B_OK);
    // Two strings make 0 and 1 the valid indexes.
    EXPECT_TRUE(m.HasString("t2view", 1));
    EXPECT_FALSE(m.HasString("t2view", 2));
    EXPECT_FALSE(m.HasInt32("t2view"));
}

TEST(Message, ReplaceRemoveAndEmpty)
{
    BMessage m = FullMessage();
    EXPECT_EQ(m.ReplaceString("t2view", 1, "a much longer second text"), B_OK);
    // Without an index the first value is replaced, so "CellNr" goes from 1, 20 to 3, 20.
    EXPECT_EQ(m.ReplaceInt32("CellNr", 3), B_OK);
    entry_ref other("/other");
    EXPECT_EQ(m.ReplaceRef("refs", &other), B_OK);
    const char* text = nullptr;
    int32 value = 0;
    entry_ref ref;
    EXPECT_EQ(m.FindString("t2view", 1, &text), B_OK);
    EXPECT_STREQ(text, "a much longer second text");
    EXPECT_EQ(m.FindInt32("CellNr", &value), B_OK);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(m.FindRef("refs", &ref), B_OK);
    EXPECT_EQ(ref.Path(), "/other");

    // Removing index 0 moves the later value down: 3, 20 becomes 20, now found at index 0.
    EXPECT_EQ(m.RemoveData("CellNr", 0), B_OK);
    EXPECT_EQ(m.FindInt32("CellNr", &value), B_OK);
    EXPECT_EQ(value, 20);
    EXPECT_EQ(m.RemoveData("CellNr", 0), B_OK);
    EXPECT_FALSE(m.HasInt32("CellNr")) << "the name goes with its last value";
    EXPECT_EQ(m.RemoveName("t2view"), B_OK);
    EXPECT_FALSE(m.HasString("t2view"));
    EXPECT_FALSE(m.IsEmpty());
    m.MakeEmpty();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.CountNames(B_ANY_TYPE), 0);
    EXPECT_EQ(m.what, uint32('tyTT')) << "emptying keeps the code";
}

TEST(Message, CopiesAreIndependent)
{
    BMessage original = FullMessage();
    BMessage copy(original);
    BMessage assigned;
    assigned = original;
    // Replaces a value, appends one and changes the code, so sharing of any of these with the
    // copies would show.
    original.ReplaceString("t2view", "changed");
    original.AddInt32("CellNr", 99);
    original.what = 'ty_x';
    ExpectFull(copy);
    ExpectFull(assigned);
    int32 count = 0;
    // ExpectFull would not notice a third "CellNr" value, so the count is read here; the type
    // output is not wanted and is passed as null.
    copy.GetInfo("CellNr", nullptr, &count);
    EXPECT_EQ(count, 2);
}

TEST(Message, FoundTextStaysValidWhileValuesAreAdded)
{
    BMessage m;
    m.AddString("s", "ab");
    const char* first = nullptr;
    ASSERT_EQ(m.FindString("s", &first), B_OK);
    // Enough additions to make a growing container reallocate many times. Text as short as "ab"
    // may sit inside a string object itself, so moving that object would leave the found pointer
    // dangling.
    for (int i = 0; i < 1000; i++)
        m.AddString("s", "more");
    EXPECT_STREQ(first, "ab");
}

TEST(Message, FlatFormRoundTripsAndRefusesBrokenData)
{
    BMessage m = FullMessage();
    m.SetDropPoint(BPoint(10, 20));
    std::string flat = m.Flatten();
    BMessage back;
    ASSERT_EQ(back.Unflatten(flat.data(), flat.size()), B_OK);
    ExpectFull(back);
    EXPECT_TRUE(back.WasDropped());
    EXPECT_EQ(back.DropPoint(), BPoint(10, 20));

    // Every cut and every flipped length byte is refused, never read past.
    for (size_t cut = 0; cut < flat.size(); cut++) {
        // Starts with a field of its own, to show that a failed read leaves the message empty
        // rather than with its old contents. Cut 0 covers empty input.
        BMessage broken('keep');
        broken.AddInt32("x", 1);
        EXPECT_NE(broken.Unflatten(flat.data(), cut), B_OK) << "cut at " << cut;
        EXPECT_TRUE(broken.IsEmpty());
    }
    for (size_t i = 0; i < flat.size(); i++) {
        std::string bad = flat;
        // Flipping the top bit changes a byte by 128, so a length byte of 5 would become 133. The
        // result is not compared, since a flip inside a value may still leave well-formed data.
        bad[i] = char(bad[i] ^ 0x80);
        BMessage maybe;
        maybe.Unflatten(bad.data(), bad.size()); // must not crash or over-read
    }
    // One extra byte is refused too: the size given must match the flat form exactly.
    std::string longer = flat + "x";
    EXPECT_EQ(back.Unflatten(longer.data(), longer.size()), B_BAD_DATA);
}

TEST(Message, PrintToStreamGoesToTheDiagnosticsChannel)
{
    FILE* capture = tmpfile();
    ASSERT_NE(capture, nullptr);
    FILE* old = DiagnosticsStream();
    SetDiagnosticsStream(capture);
    FullMessage().PrintToStream();
    // The old stream is put back before any check on the output and before the capture is closed,
    // so later diagnostics never go to a closed file.
    SetDiagnosticsStream(old);
    // Moves back to the start, which is also required between writing and reading the same stream.
    rewind(capture);
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), capture)) > 0)
        out.append(buffer, n);
    fclose(capture);
    EXPECT_NE(out.find("BMessage('tyTT')"), std::string::npos) << out;
    EXPECT_NE(out.find("t2view[1] = string(\"second\")"), std::string::npos) << out;
    // The closing parenthesis is left out, so the text may continue after the 20.
    EXPECT_NE(out.find("CellNr[1] = int32(20"), std::string::npos) << out;
    EXPECT_NE(out.find("refs = entry_ref(\"/tmp/some folder/data file\")"), std::string::npos)
        << out;
    // Raw data prints as hex: 39 is 27, 139 is 8b and 255 is ff. A name with a single value has no
    // index, unlike "t2view[1]".
    EXPECT_NE(out.find("RGBColor = data(type 'RGBC', 4 bytes: 27 8b 8b ff)"), std::string::npos)
        << out;
    EXPECT_NE(out.find("inner = BMessage('ty_p')"), std::string::npos) << out;
}
