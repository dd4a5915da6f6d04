/*
 * Stores a message as a list of named fields, where a field has one type code and one or more
 * values kept as raw bytes. The typed Add, Find, Replace and Has methods are thin layers that turn
 * a C++ value into bytes and a type code, or back, and go through AddValue, FindValue and
 * ReplaceValue, which hold the checks on name, type and index. Flatten writes the whole message
 * into one byte string and Unflatten rebuilds it, refusing data that is cut short or inconsistent.
 * A message inside a message is kept in that flat form, so copying, finding and printing need no
 * special ownership for it. A field always has at least one value and no two fields share a name;
 * Add, Remove and Unflatten each keep to this.
 */
#include "platform/app/Message.h"

#include <cctype>
#include <cinttypes>
#include <cstring>

#include "platform/storage/Entry.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"

// One name with its values. A message holds its fields through unique_ptr, so a Field stays at its
// address while others are added or removed, and a name pointer handed out by GetInfo stays valid
// until its own field goes.
struct BMessage::Field
{
    // Compared as a C string in FindField, so it must not contain a NUL.
    std::string name;
    // Set by the first value added and shared by all later ones; adding another type under the
    // same name fails with B_BAD_TYPE.
    type_code type;
    // Each value keeps its own heap buffer, so pointers handed out by Find
    // survive adding more values.
    std::vector<std::vector<char>> values;
};

namespace {

// The first four bytes of flat data; Unflatten refuses anything that starts differently. Changing
// it makes flat data written earlier unreadable.
constexpr uint32 kFlatMagic = 'DMF1';
// A flattened message nests at most this deep; deeper data is refused.
constexpr int kMaxDepth = 64;

// A cursor over flat data that it does not own. The rule pos <= size holds after each call, and a
// read that does not fit fails without moving pos.
struct Reader
{
    const char* data;
    size_t size;
    size_t pos = 0;

    // Copies with memcpy because values in flat data are not aligned: the single drop flag byte
    // already shifts what follows it.
    bool Get(void* out, size_t n)
    {
        // Written as a subtraction so that a huge n cannot overflow pos + n. With size 10 and pos
        // 8, a request for 4 bytes compares 4 > 2 and is refused.
        if (n > size - pos)
            return false;
        memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    bool GetU32(uint32* out) { return Get(out, sizeof(*out)); }
    // Answers a pointer into the buffer instead of a copy, so the result is valid only as long as
    // the input data.
    bool Skip(size_t n, const char** start)
    {
        if (n > size - pos)
            return false;
        *start = data + pos;
        pos += n;
        return true;
    }
};

// Writes the bytes in the machine's own order, and Reader::GetU32 reads them back the same way, so
// flat data is only readable on a machine with the same byte order.
void PutU32(std::string& out, uint32 value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Copies the bit pattern, so a float comes back exactly as it was, without rounding through text.
void PutFloat(std::string& out, float value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Shows a code as four characters, highest byte first, when all four can be printed, else as hex:
// 0x41424344 gives 'ABCD' and 0 gives 0x00000000. Both forms fit the 16 byte buffer.
std::string CodeText(uint32 code)
{
    char text[16];
    // Unsigned, because isprint is undefined for the negative values a plain char may give for
    // bytes above 127.
    unsigned char c[4] = {uint8(code >> 24), uint8(code >> 16), uint8(code >> 8), uint8(code)};
    bool printable = true;
    for (unsigned char ch : c)
        printable = printable && isprint(ch);
    if (printable)
        snprintf(text, sizeof(text), "'%c%c%c%c'", c[0], c[1], c[2], c[3]);
    else
        snprintf(text, sizeof(text), "0x%08" PRIx32, code);
    return text;
}

} // namespace

BMessage::BMessage() : what(0) {}

BMessage::BMessage(uint32 command) : what(command) {}

// Starts from an empty message and lets the assignment do the copying, so the list of what belongs
// to a copy is kept in one place.
BMessage::BMessage(const BMessage& other) : what(0)
{
    *this = other;
}

BMessage& BMessage::operator=(const BMessage& other)
{
    // Without this check, assigning a message to itself would clear the fields before they are
    // copied.
    if (this == &other)
        return *this;
    what = other.what;
    fFields.clear();
    // Makes a new Field for each one, so the two messages share no buffers, and pointers found in
    // one do not depend on the other. Pointers found earlier in the target are dangling after the
    // clear above.
    for (const auto& field : other.fFields)
        fFields.push_back(std::make_unique<Field>(*field));
    fDropped = other.fDropped;
    fDropPoint = other.fDropPoint;
    fDropOffset = other.fDropOffset;
    return *this;
}

// Defined here and not in the header because destroying the unique_ptrs needs the complete Field
// type.
BMessage::~BMessage() = default;

// Searches in the order the fields were added. A null name finds nothing, which is why callers
// that only look up need no null check of their own.
BMessage::Field* BMessage::FindField(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (auto& field : fFields) {
        if (field->name == name)
            return field.get();
    }
    return nullptr;
}

const BMessage::Field* BMessage::FindField(const char* name) const
{
    // Shares the search above; it changes nothing, and the result becomes const again on return.
    return const_cast<BMessage*>(this)->FindField(name);
}

// Every Add method ends here. The bytes are copied, so the caller keeps its data, and a value of
// size 0 is allowed, even with null data.
status_t BMessage::AddValue(const char* name, type_code type, const void* data, size_t size)
{
    // B_ANY_TYPE is the wildcard that FindValue matches against every field, so it cannot be the
    // type of a stored one.
    if (name == nullptr || (data == nullptr && size > 0) || type == B_ANY_TYPE)
        return B_BAD_VALUE;
    Field* field = FindField(name);
    if (field == nullptr) {
        // The field is created only after the arguments have passed, and the value is appended
        // below, so a refused call leaves no field without values.
        fFields.push_back(std::make_unique<Field>());
        field = fFields.back().get();
        field->name = name;
        field->type = type;
    } else if (field->type != type) {
        return B_BAD_TYPE;
    }
    const char* bytes = static_cast<const char*>(data);
    field->values.emplace_back(bytes, bytes + size);
    return B_OK;
}

// Overwrites a value that exists and never adds one: a missing name, another type or an index past
// the end is an error and leaves the message as it was.
status_t BMessage::ReplaceValue(const char* name, type_code type, int32 index, const void* data,
                                size_t size)
{
    if (data == nullptr && size > 0)
        return B_BAD_VALUE;
    Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (field->type != type)
        return B_BAD_TYPE;
    if (index < 0 || size_t(index) >= field->values.size())
        return B_BAD_INDEX;
    const char* bytes = static_cast<const char*>(data);
    // The new value may have another size than the old one. The buffer may move, so a pointer
    // found earlier for this value must not be used afterwards.
    field->values[size_t(index)].assign(bytes, bytes + size);
    return B_OK;
}

// Every Find and Has method ends here. It checks the name, then the type, then the index, and the
// first failure decides the status. The outputs may be null and are left untouched on failure.
status_t BMessage::FindValue(const char* name, type_code type, int32 index, const void** data,
                             ssize_t* size) const
{
    const Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type != B_ANY_TYPE && field->type != type)
        return B_BAD_TYPE;
    if (index < 0 || size_t(index) >= field->values.size())
        return B_BAD_INDEX;
    const std::vector<char>& value = field->values[size_t(index)];
    // Points into the message, which keeps ownership: the pointer ends with the value being
    // replaced or removed. For an empty value it may be null, so the size has to be looked at
    // first.
    if (data != nullptr)
        *data = value.data();
    if (size != nullptr)
        *size = ssize_t(value.size());
    return B_OK;
}

// Reads a value whose size is known from T, which may also be an array: FindPoint passes a
// float[2], so sizeof(T) is 8. A null value pointer only checks that such a value is there.
template <typename T>
status_t BMessage::FindFixed(const char* name, type_code type, int32 index, T* value) const
{
    const void* data = nullptr;
    ssize_t size = 0;
    status_t status = FindValue(name, type, index, &data, &size);
    if (status != B_OK)
        return status;
    // The type code does not guarantee the size, since AddData takes any number of bytes. Two
    // bytes added as B_INT32_TYPE give B_BAD_DATA in FindInt32 instead of a read past their end.
    if (size != ssize_t(sizeof(T)))
        return B_BAD_DATA;
    if (value != nullptr)
        memcpy(value, data, sizeof(T));
    return B_OK;
}

// Add

status_t BMessage::AddString(const char* name, const char* string)
{
    if (string == nullptr)
        return B_BAD_VALUE;
    // The NUL is stored with the text, so "abc" takes 4 bytes and FindString can hand out the
    // stored bytes directly.
    return AddValue(name, B_STRING_TYPE, string, strlen(string) + 1);
}

status_t BMessage::AddString(const char* name, const std::string& string)
{
    return AddValue(name, B_STRING_TYPE, string.c_str(), string.size() + 1);
}

status_t BMessage::AddInt8(const char* name, int8 value)
{
    return AddValue(name, B_INT8_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt16(const char* name, int16 value)
{
    return AddValue(name, B_INT16_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
    return AddValue(name, B_INT32_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
    return AddValue(name, B_INT64_TYPE, &value, sizeof(value));
}

status_t BMessage::AddUInt32(const char* name, uint32 value)
{
    return AddValue(name, B_UINT32_TYPE, &value, sizeof(value));
}

status_t BMessage::AddBool(const char* name, bool value)
{
    // Stored as one byte holding 0 or 1, so the stored form does not depend on the size of bool.
    uint8 byte = value ? 1 : 0;
    return AddValue(name, B_BOOL_TYPE, &byte, 1);
}

status_t BMessage::AddFloat(const char* name, float value)
{
    return AddValue(name, B_FLOAT_TYPE, &value, sizeof(value));
}

status_t BMessage::AddDouble(const char* name, double value)
{
    return AddValue(name, B_DOUBLE_TYPE, &value, sizeof(value));
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
    // Stores the address itself, not what it points to. The message does not own the object, and
    // the sender must see to it that it still lives when the address is used.
    return AddValue(name, B_POINTER_TYPE, &pointer, sizeof(pointer));
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    // A ref is kept as its path with the NUL, the same form as a string but under its own type
    // code, so FindString does not find it.
    return AddValue(name, B_REF_TYPE, ref->PathCString(), ref->Path().size() + 1);
}

status_t BMessage::AddPoint(const char* name, BPoint point)
{
    // The order x, y is what FindPoint expects; AddRect and FindRect likewise agree on left, top,
    // right, bottom.
    float v[2] = {point.x, point.y};
    return AddValue(name, B_POINT_TYPE, v, sizeof(v));
}

status_t BMessage::AddRect(const char* name, BRect rect)
{
    float v[4] = {rect.left, rect.top, rect.right, rect.bottom};
    return AddValue(name, B_RECT_TYPE, v, sizeof(v));
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // The flat copy is a snapshot: changes made to the given message later do not show in this
    // one. It is complete before anything is added, so a message may even be added to itself.
    std::string flat = message->Flatten();
    return AddValue(name, B_MESSAGE_TYPE, flat.data(), flat.size());
}

// The last two parameters are accepted but ignored. Values under one name may differ in size, and
// nothing here checks that the bytes suit the type code; the Find methods do that.
status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool, int32)
{
    // A negative count would turn into a huge size_t in the cast below.
    if (numBytes < 0)
        return B_BAD_VALUE;
    return AddValue(name, type, data, size_t(numBytes));
}

// Find

status_t BMessage::FindString(const char* name, const char** string) const
{
    return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
    const void* data = nullptr;
    ssize_t size = 0;
    status_t status = FindValue(name, B_STRING_TYPE, index, &data, &size);
    if (status != B_OK)
        return status;
    // Strings are stored with their NUL; data added under the string type
    // without one is refused rather than read past its end.
    if (size < 1 || static_cast<const char*>(data)[size - 1] != '\0')
        return B_BAD_DATA;
    if (string != nullptr)
        *string = static_cast<const char*>(data);
    return B_OK;
}

// Unlike the overload with a char pointer, this one gives the caller a copy that outlives changes
// to the message. On failure the caller's string keeps its old text.
status_t BMessage::FindString(const char* name, std::string* string) const
{
    return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, std::string* string) const
{
    const char* text = nullptr;
    status_t status = FindString(name, index, &text);
    // Copies up to the first NUL.
    if (status == B_OK && string != nullptr)
        string->assign(text);
    return status;
}

status_t BMessage::FindInt8(const char* name, int8* value) const
{
    return FindFixed(name, B_INT8_TYPE, 0, value);
}

status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
    return FindFixed(name, B_INT8_TYPE, index, value);
}

status_t BMessage::FindInt16(const char* name, int16* value) const
{
    return FindFixed(name, B_INT16_TYPE, 0, value);
}

status_t BMessage::FindInt16(const char* name, int32 index, int16* value) const
{
    return FindFixed(name, B_INT16_TYPE, index, value);
}

status_t BMessage::FindInt32(const char* name, int32* value) const
{
    return FindFixed(name, B_INT32_TYPE, 0, value);
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
    return FindFixed(name, B_INT32_TYPE, index, value);
}

status_t BMessage::FindInt64(const char* name, int64* value) const
{
    return FindFixed(name, B_INT64_TYPE, 0, value);
}

status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
    return FindFixed(name, B_INT64_TYPE, index, value);
}

status_t BMessage::FindUInt32(const char* name, uint32* value) const
{
    return FindFixed(name, B_UINT32_TYPE, 0, value);
}

status_t BMessage::FindUInt32(const char* name, int32 index, uint32* value) const
{
    return FindFixed(name, B_UINT32_TYPE, index, value);
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
    return FindBool(name, 0, value);
}

// Reads a byte and converts it, as copying a byte other than 0 or 1 straight into a bool would be
// undefined. Any byte but 0 counts as true.
status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
    uint8 byte = 0;
    status_t status = FindFixed(name, B_BOOL_TYPE, index, &byte);
    if (status == B_OK && value != nullptr)
        *value = byte != 0;
    return status;
}

status_t BMessage::FindFloat(const char* name, float* value) const
{
    return FindFixed(name, B_FLOAT_TYPE, 0, value);
}

status_t BMessage::FindFloat(const char* name, int32 index, float* value) const
{
    return FindFixed(name, B_FLOAT_TYPE, index, value);
}

status_t BMessage::FindDouble(const char* name, double* value) const
{
    return FindFixed(name, B_DOUBLE_TYPE, 0, value);
}

status_t BMessage::FindDouble(const char* name, int32 index, double* value) const
{
    return FindFixed(name, B_DOUBLE_TYPE, index, value);
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
    return FindFixed(name, B_POINTER_TYPE, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
    return FindFixed(name, B_POINTER_TYPE, index, pointer);
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
    return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
    const void* data = nullptr;
    ssize_t size = 0;
    status_t status = FindValue(name, B_REF_TYPE, index, &data, &size);
    if (status != B_OK)
        return status;
    const char* path = static_cast<const char*>(data);
    // Like FindString, refuses a path without its closing NUL, since it is used as a C string
    // below.
    if (size < 1 || path[size - 1] != '\0')
        return B_BAD_DATA;
    // A value that is just the NUL stands for an unset ref. For any other path the status is that
    // of SetTo, so a stored ref can still fail here.
    if (ref != nullptr) {
        if (path[0] == '\0')
            ref->Unset();
        else
            return ref->SetTo(path);
    }
    return B_OK;
}

status_t BMessage::FindPoint(const char* name, BPoint* point) const
{
    return FindPoint(name, 0, point);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
    float v[2];
    // Passing the address of the array makes T a float[2], so FindFixed insists on exactly 8
    // bytes; FindRect asks for 16 in the same way.
    status_t status = FindFixed(name, B_POINT_TYPE, index, &v);
    if (status == B_OK && point != nullptr)
        point->Set(v[0], v[1]);
    return status;
}

status_t BMessage::FindRect(const char* name, BRect* rect) const
{
    return FindRect(name, 0, rect);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
    float v[4];
    status_t status = FindFixed(name, B_RECT_TYPE, index, &v);
    if (status == B_OK && rect != nullptr)
        rect->Set(v[0], v[1], v[2], v[3]);
    return status;
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
    return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
    const void* data = nullptr;
    ssize_t size = 0;
    status_t status = FindValue(name, B_MESSAGE_TYPE, index, &data, &size);
    // With a null message this only tells whether the value exists; it does not check that the
    // bytes can be read as a message.
    if (status != B_OK || message == nullptr)
        return status;
    // Builds an independent copy, so changing it does not change the stored one; ReplaceMessage
    // writes it back. If the bytes are unreadable, the caller's message is left empty, whereas a
    // failed lookup above leaves it untouched.
    return message->Unflatten(data, size_t(size));
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
    return FindValue(name, type, 0, data, numBytes);
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
    return FindValue(name, type, index, data, numBytes);
}

// Replace

status_t BMessage::ReplaceString(const char* name, const char* string)
{
    return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
    if (string == nullptr)
        return B_BAD_VALUE;
    return ReplaceValue(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}

// Makes two overloads for each type: without an index the first value is replaced. The size comes
// from Type, so Type and Code must be the pair that the matching Add and Find methods use, or
// FindFixed will refuse the replaced value.
#define REPLACE_FIXED(Name, Type, Code)                                                            \
    status_t BMessage::Replace##Name(const char* name, Type value)                                 \
    {                                                                                              \
        return ReplaceValue(name, Code, 0, &value, sizeof(value));                                 \
    }                                                                                              \
    status_t BMessage::Replace##Name(const char* name, int32 index, Type value)                    \
    {                                                                                              \
        return ReplaceValue(name, Code, index, &value, sizeof(value));                             \
    }

REPLACE_FIXED(Int8, int8, B_INT8_TYPE)
REPLACE_FIXED(Int16, int16, B_INT16_TYPE)
REPLACE_FIXED(Int32, int32, B_INT32_TYPE)
REPLACE_FIXED(Int64, int64, B_INT64_TYPE)
REPLACE_FIXED(Float, float, B_FLOAT_TYPE)
REPLACE_FIXED(Double, double, B_DOUBLE_TYPE)
REPLACE_FIXED(Pointer, const void*, B_POINTER_TYPE)

#undef REPLACE_FIXED

status_t BMessage::ReplaceBool(const char* name, bool value)
{
    return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
    // The same one byte form as in AddBool, which FindBool relies on.
    uint8 byte = value ? 1 : 0;
    return ReplaceValue(name, B_BOOL_TYPE, index, &byte, 1);
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
    return ReplaceRef(name, 0, ref);
}

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    return ReplaceValue(name, B_REF_TYPE, index, ref->PathCString(), ref->Path().size() + 1);
}

status_t BMessage::ReplacePoint(const char* name, BPoint point)
{
    return ReplacePoint(name, 0, point);
}

status_t BMessage::ReplacePoint(const char* name, int32 index, BPoint point)
{
    float v[2] = {point.x, point.y};
    return ReplaceValue(name, B_POINT_TYPE, index, v, sizeof(v));
}

status_t BMessage::ReplaceRect(const char* name, BRect rect)
{
    return ReplaceRect(name, 0, rect);
}

status_t BMessage::ReplaceRect(const char* name, int32 index, BRect rect)
{
    float v[4] = {rect.left, rect.top, rect.right, rect.bottom};
    return ReplaceValue(name, B_RECT_TYPE, index, v, sizeof(v));
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
    return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // Flattened as in AddMessage, so the stored value is again a snapshot.
    std::string flat = message->Flatten();
    return ReplaceValue(name, B_MESSAGE_TYPE, index, flat.data(), flat.size());
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
    return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
    if (numBytes < 0)
        return B_BAD_VALUE;
    return ReplaceValue(name, type, index, data, size_t(numBytes));
}

// Has

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
    // Looks only at name, type and index, not at the size or content, so HasInt32 can answer true
    // for a value that FindInt32 refuses with B_BAD_DATA. With B_ANY_TYPE any type matches.
    return FindValue(name, type, index, nullptr, nullptr) == B_OK;
}

bool BMessage::HasString(const char* name, int32 index) const
{
    return HasData(name, B_STRING_TYPE, index);
}

bool BMessage::HasInt8(const char* name, int32 index) const
{
    return HasData(name, B_INT8_TYPE, index);
}

bool BMessage::HasInt16(const char* name, int32 index) const
{
    return HasData(name, B_INT16_TYPE, index);
}

bool BMessage::HasInt32(const char* name, int32 index) const
{
    return HasData(name, B_INT32_TYPE, index);
}

bool BMessage::HasInt64(const char* name, int32 index) const
{
    return HasData(name, B_INT64_TYPE, index);
}

bool BMessage::HasBool(const char* name, int32 index) const
{
    return HasData(name, B_BOOL_TYPE, index);
}

bool BMessage::HasFloat(const char* name, int32 index) const
{
    return HasData(name, B_FLOAT_TYPE, index);
}

bool BMessage::HasDouble(const char* name, int32 index) const
{
    return HasData(name, B_DOUBLE_TYPE, index);
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
    return HasData(name, B_POINTER_TYPE, index);
}

bool BMessage::HasRef(const char* name, int32 index) const
{
    return HasData(name, B_REF_TYPE, index);
}

bool BMessage::HasPoint(const char* name, int32 index) const
{
    return HasData(name, B_POINT_TYPE, index);
}

bool BMessage::HasRect(const char* name, int32 index) const
{
    return HasData(name, B_RECT_TYPE, index);
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
    return HasData(name, B_MESSAGE_TYPE, index);
}

// Remove and inspect

status_t BMessage::RemoveName(const char* name)
{
    for (auto it = fFields.begin(); it != fFields.end(); ++it) {
        if (name != nullptr && (*it)->name == name) {
            // Names are unique, so the search can end here; it must, as erase invalidates the
            // iterator.
            fFields.erase(it);
            return B_OK;
        }
    }
    return B_NAME_NOT_FOUND;
}

// Later values move down by one: after removing index 0 of three values, the old index 1 is index
// 0. A loop that removes several has to count down or keep removing the same index.
status_t BMessage::RemoveData(const char* name, int32 index)
{
    Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (index < 0 || size_t(index) >= field->values.size())
        return B_BAD_INDEX;
    field->values.erase(field->values.begin() + index);
    // A field without values must not remain: HasData would deny it while CountNames still counted
    // it, and Unflatten refuses a field with no values.
    if (field->values.empty())
        RemoveName(name);
    return B_OK;
}

// Drops the fields and the dropped flag but keeps the command in what; Unflatten resets that
// itself. Pointers found in this message are dangling afterwards.
status_t BMessage::MakeEmpty()
{
    fFields.clear();
    fDropped = false;
    return B_OK;
}

// Looks only at the fields, so a message with just a command counts as empty.
bool BMessage::IsEmpty() const
{
    return fFields.empty();
}

// Counts names, not values: a single name with three values adds 1.
int32 BMessage::CountNames(type_code type) const
{
    int32 count = 0;
    for (const auto& field : fFields) {
        if (type == B_ANY_TYPE || field->type == type)
            count++;
    }
    return count;
}

status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
    const Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type != nullptr)
        *type = field->type;
    if (count != nullptr)
        *count = int32(field->values.size());
    return B_OK;
}

// Walks the names of one type, or all of them with B_ANY_TYPE, in the order they were added. A
// caller raises index from 0 until the status is no longer B_OK.
status_t BMessage::GetInfo(type_code type, int32 index, const char** name, type_code* foundType,
                           int32* count) const
{
    if (index < 0)
        return B_BAD_INDEX;
    int32 seen = 0;
    for (const auto& field : fFields) {
        if (type != B_ANY_TYPE && field->type != type)
            continue;
        // The index counts only fields of the wanted type. With fields int32, string, int32,
        // asking for int32 index 1 skips the string and answers the third field.
        if (seen++ != index)
            continue;
        if (name != nullptr)
            *name = field->name.c_str();
        if (foundType != nullptr)
            *foundType = field->type;
        if (count != nullptr)
            *count = int32(field->values.size());
        return B_OK;
    }
    // Tells apart having no field of this type, which includes an empty message, from having some
    // but fewer than the index asks for.
    return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
    if (offset != nullptr)
        *offset = fDropOffset;
    return fDropPoint;
}

void BMessage::SetDropPoint(BPoint where, BPoint offset)
{
    // The flag decides whether the points survive flattening: Unflatten restores them only when it
    // is set.
    fDropped = true;
    fDropPoint = where;
    fDropOffset = offset;
}

// Printing

void BMessage::PrintToStream() const
{
    DiagPrintf("BMessage(%s) {\n", CodeText(what).c_str());
    PrintFields(1);
    DiagPrintf("}\n");
}

// Prints one line for each value, with four spaces of indent for each depth, and calls itself for
// nested messages. The bytes may not fit their type code, so each case limits what it reads to the
// size of the value.
void BMessage::PrintFields(int depth) const
{
    const int indent = depth * 4;
    for (const auto& field : fFields) {
        for (size_t i = 0; i < field->values.size(); i++) {
            const std::vector<char>& v = field->values[i];
            char label[320];
            // The index is shown only when the name has several values. A longer label is cut to
            // fit the buffer.
            if (field->values.size() > 1)
                snprintf(label, sizeof(label), "%s[%zu]", field->name.c_str(), i);
            else
                snprintf(label, sizeof(label), "%s", field->name.c_str());
            // Zeroed anew for each value, so components missing from a short value print as 0.
            float f[4] = {0, 0, 0, 0};
            switch (field->type) {
            case B_STRING_TYPE:
            case B_REF_TYPE: {
                // A value without its NUL is printed only up to its size.
                int length = int(v.empty() ? 0 : (v.back() == '\0' ? v.size() - 1 : v.size()));
                DiagPrintf("%*s%s = %s(\"%.*s\")\n", indent, "", label,
                           field->type == B_STRING_TYPE ? "string" : "entry_ref", length, v.data());
                break;
            }
            case B_INT8_TYPE:
            case B_INT16_TYPE:
            case B_INT32_TYPE:
            case B_INT64_TYPE:
            case B_UINT32_TYPE: {
                int64 n = 0;
                int8 n8 = 0;
                int16 n16 = 0;
                int32 n32 = 0;
                // The width comes from the stored size, not from the type code, because AddData
                // can store any size. Copying through a signed variable of that width extends the
                // sign: an int8 of -1 prints as -1 or 0xffffffffffffffff. A size other than 1, 2,
                // 4 or 8 prints as 0.
                if (v.size() == 1) {
                    memcpy(&n8, v.data(), 1);
                    n = n8;
                } else if (v.size() == 2) {
                    memcpy(&n16, v.data(), 2);
                    n = n16;
                } else if (v.size() == 4) {
                    memcpy(&n32, v.data(), 4);
                    // Goes through uint32 so that the top bit is not taken as a sign: 0xffffffff
                    // prints as 4294967295, not -1.
                    n = field->type == B_UINT32_TYPE ? int64(uint32(n32)) : n32;
                } else if (v.size() == 8) {
                    memcpy(&n, v.data(), 8);
                }
                DiagPrintf("%*s%s = int%zu(%" PRId64 " or 0x%" PRIx64 ")\n", indent, "", label,
                           v.size() * 8, n, uint64(n));
                break;
            }
            case B_BOOL_TYPE:
                DiagPrintf("%*s%s = bool(%s)\n", indent, "", label,
                           !v.empty() && v[0] ? "true" : "false");
                break;
            case B_FLOAT_TYPE:
                memcpy(f, v.data(), std::min(v.size(), sizeof(float)));
                DiagPrintf("%*s%s = float(%.4f)\n", indent, "", label, double(f[0]));
                break;
            case B_DOUBLE_TYPE: {
                double d = 0;
                memcpy(&d, v.data(), std::min(v.size(), sizeof(d)));
                DiagPrintf("%*s%s = double(%.6f)\n", indent, "", label, d);
                break;
            }
            case B_POINT_TYPE:
                memcpy(f, v.data(), std::min(v.size(), sizeof(f)));
                DiagPrintf("%*s%s = BPoint(x:%.1f, y:%.1f)\n", indent, "", label, double(f[0]),
                           double(f[1]));
                break;
            case B_RECT_TYPE:
                memcpy(f, v.data(), std::min(v.size(), sizeof(f)));
                DiagPrintf("%*s%s = BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", indent, "", label,
                           double(f[0]), double(f[1]), double(f[2]), double(f[3]));
                break;
            case B_POINTER_TYPE: {
                void* p = nullptr;
                memcpy(&p, v.data(), std::min(v.size(), sizeof(p)));
                DiagPrintf("%*s%s = pointer(%p)\n", indent, "", label, p);
                break;
            }
            case B_MESSAGE_TYPE: {
                BMessage inner;
                // AddData can put any bytes under the message type without a check, so reading
                // them may fail even though Unflatten checks nested messages.
                if (inner.Unflatten(v.data(), v.size()) == B_OK) {
                    DiagPrintf("%*s%s = BMessage(%s) {\n", indent, "", label,
                               CodeText(inner.what).c_str());
                    inner.PrintFields(depth + 1);
                    DiagPrintf("%*s}\n", indent, "");
                } else {
                    DiagPrintf("%*s%s = BMessage(unreadable)\n", indent, "", label);
                }
                break;
            }
            default: {
                // Shows at most 16 bytes at three characters each, 48 in all, which leaves room
                // for the NUL.
                char bytes[3 * 16 + 8] = "";
                size_t shown = std::min<size_t>(v.size(), 16);
                for (size_t k = 0; k < shown; k++) {
                    char hex[4];
                    // The cast to uint8 keeps a negative char from being widened to eight hex
                    // digits, which would not fit in hex.
                    snprintf(hex, sizeof(hex), " %02x", unsigned(uint8(v[k])));
                    BoundedAppend(bytes, hex);
                }
                DiagPrintf("%*s%s = data(type %s, %zu bytes:%s%s)\n", indent, "", label,
                           CodeText(field->type).c_str(), v.size(), bytes,
                           v.size() > shown ? " ..." : "");
                break;
            }
            }
        }
    }
}

// Flat form

std::string BMessage::Flatten() const
{
    // The layout is magic, command, drop flag, four floats for the drop point and offset, then the
    // field count; each field has its name length, name, type, value count and its values with
    // their sizes. An empty message takes 4 + 4 + 1 + 16 + 4 = 29 bytes, and one int32 named "a"
    // adds 21 to make 50. Unflatten reads in this same order, so both must change together.
    std::string out;
    PutU32(out, kFlatMagic);
    PutU32(out, what);
    out.push_back(fDropped ? 1 : 0);
    PutFloat(out, fDropPoint.x);
    PutFloat(out, fDropPoint.y);
    PutFloat(out, fDropOffset.x);
    PutFloat(out, fDropOffset.y);
    PutU32(out, uint32(fFields.size()));
    for (const auto& field : fFields) {
        PutU32(out, uint32(field->name.size()));
        out += field->name;
        PutU32(out, field->type);
        PutU32(out, uint32(field->values.size()));
        for (const auto& value : field->values) {
            PutU32(out, uint32(value.size()));
            out.append(value.data(), value.size());
        }
    }
    return out;
}

// Replaces this message with the one in data. It is emptied first, so after any failure it has no
// fields and its command is 0, not its old content.
status_t BMessage::Unflatten(const void* data, size_t size)
{
    MakeEmpty();
    what = 0;
    if (data == nullptr)
        return B_BAD_VALUE;
    Reader in{static_cast<const char*>(data), size};
    uint32 magic = 0, command = 0, fieldCount = 0;
    uint8 dropped = 0;
    float drop[4];
    if (!in.GetU32(&magic) || magic != kFlatMagic || !in.GetU32(&command) || !in.Get(&dropped, 1) ||
        !in.Get(drop, sizeof(drop)) || !in.GetU32(&fieldCount))
        return B_BAD_DATA;
    // Everything is built in a separate message and assigned at the end, so an error halfway
    // leaves no partial fields in this one.
    BMessage result(command);
    // The counts come from the data and are not used to reserve memory; a count that is too large
    // just ends in a failed read when the bytes run out.
    for (uint32 i = 0; i < fieldCount; i++) {
        uint32 nameLength = 0, type = 0, valueCount = 0;
        const char* name = nullptr;
        if (!in.GetU32(&nameLength) || !in.Skip(nameLength, &name) || !in.GetU32(&type) ||
            !in.GetU32(&valueCount) || valueCount == 0 || type == B_ANY_TYPE)
            return B_BAD_DATA;
        std::string fieldName(name, nameLength);
        // A name with a NUL inside would be cut short when passed on as a C string, and a repeated
        // name would have its values merged into the earlier field by AddValue.
        if (fieldName.find('\0') != std::string::npos || result.FindField(fieldName.c_str()))
            return B_BAD_DATA;
        for (uint32 k = 0; k < valueCount; k++) {
            uint32 valueSize = 0;
            const char* value = nullptr;
            if (!in.GetU32(&valueSize) || !in.Skip(valueSize, &value))
                return B_BAD_DATA;
            if (type == B_MESSAGE_TYPE) {
                // Nested messages are checked now, so a bad one never sits
                // in a field; the depth bounds the recursion.
                static thread_local int depth = 0;
                // The counter is per thread and shared by the nested calls. 64 levels below the
                // outermost message are accepted; the next one finds depth at 64 and is refused.
                if (depth >= kMaxDepth)
                    return B_BAD_DATA;
                depth++;
                BMessage inner;
                status_t status = inner.Unflatten(value, valueSize);
                // Lowered before the status is looked at, so that a failed message does not leave
                // the counter raised for later calls on this thread.
                depth--;
                if (status != B_OK)
                    return B_BAD_DATA;
            }
            // Cannot be refused: the type is not B_ANY_TYPE, value is not null, and the field,
            // once created, has this same type.
            result.AddValue(fieldName.c_str(), type, value, valueSize);
        }
    }
    // Bytes left over mean that the data is not exactly one message, so it is refused as a whole.
    if (in.pos != size)
        return B_BAD_DATA;
    // Without the flag the four floats are read but dropped.
    if (dropped)
        result.SetDropPoint(BPoint(drop[0], drop[1]), BPoint(drop[2], drop[3]));
    *this = result;
    return B_OK;
}
