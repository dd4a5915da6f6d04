#pragma once
// Small dBase tables built in memory for the reader's tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dbf {

struct Field
{
    std::string name;
    unsigned length;
};

inline void Put16(std::string& s, size_t at, unsigned v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}

inline void Put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A table of character fields; each record is given whole (deletion flag and
// the padded fields), with the end mark 0x1A after the last one.
inline std::string Table(const std::vector<Field>& fields, const std::vector<std::string>& records,
                         unsigned char version = 0x03)
{
    unsigned recordLength = 1;
    for (const Field& f : fields)
        recordLength += f.length;
    const unsigned headerLength = 32 + 32 * unsigned(fields.size()) + 1;
    std::string s(headerLength, '\0');
    s[0] = char(version);
    s[1] = char(124);
    s[2] = char(5);
    s[3] = char(17);
    Put32(s, 4, uint32_t(records.size()));
    Put16(s, 8, headerLength);
    Put16(s, 10, recordLength);
    for (size_t i = 0; i < fields.size(); i++) {
        size_t at = 32 + 32 * i;
        for (size_t k = 0; k < fields[i].name.size() && k < 11; k++)
            s[at + k] = fields[i].name[k];
        s[at + 11] = 'C';
        s[at + 16] = char(fields[i].length);
    }
    s[headerLength - 1] = char(0x0D);
    for (const std::string& r : records)
        s += r;
    s += char(0x1A);
    return s;
}

// A table as other programs write it: field types, the language driver, a
// Visual FoxPro back-link after the descriptors or dBase 7's 48-byte ones.
struct TypedField
{
    std::string name;
    char type;
    unsigned length;
    unsigned char flags = 0;
};

enum class Layout { kDBase3, kFoxPro, kDBase7 };

inline std::string TypedTable(const std::vector<TypedField>& fields,
                              const std::vector<std::string>& records, unsigned char version,
                              unsigned char driver = 0, Layout layout = Layout::kDBase3)
{
    const unsigned first = layout == Layout::kDBase7 ? 68 : 32;
    const unsigned size = layout == Layout::kDBase7 ? 48 : 32;
    unsigned recordLength = 1;
    for (const TypedField& f : fields)
        recordLength += f.length;
    const unsigned backLink = layout == Layout::kFoxPro ? 263 : 0;
    const unsigned headerLength = first + size * unsigned(fields.size()) + 1 + backLink;
    std::string s(headerLength, '\0');
    s[0] = char(version);
    s[1] = char(124);
    s[2] = char(5);
    s[3] = char(17);
    Put32(s, 4, uint32_t(records.size()));
    Put16(s, 8, headerLength);
    Put16(s, 10, recordLength);
    s[29] = char(driver);
    unsigned offset = 1;
    for (size_t i = 0; i < fields.size(); i++) {
        size_t at = first + size * i;
        const TypedField& f = fields[i];
        for (size_t k = 0; k < f.name.size() && k < (layout == Layout::kDBase7 ? 31u : 10u); k++)
            s[at + k] = f.name[k];
        if (layout == Layout::kDBase7) {
            s[at + 32] = f.type;
            s[at + 33] = char(f.length);
        } else {
            s[at + 11] = f.type;
            Put32(s, at + 12, offset);
            s[at + 16] = char(f.length);
            s[at + 18] = char(f.flags);
        }
        offset += f.length;
    }
    s[first + size * fields.size()] = char(0x0D);
    for (const std::string& r : records)
        s += r;
    s += char(0x1A);
    return s;
}

// A record from a deletion flag and field values, each padded to its length.
inline std::string Record(char flag, const std::vector<Field>& fields,
                          const std::vector<std::string>& values)
{
    std::string r(1, flag);
    for (size_t i = 0; i < fields.size(); i++) {
        std::string v = i < values.size() ? values[i] : std::string();
        v.resize(fields[i].length, ' ');
        r += v;
    }
    return r;
}

// The table of the examples: NAME (10) and TOWN (8), three records, the
// second one deleted: 155 bytes.
inline std::vector<Field> TwoFields()
{
    return {{"NAME", 10}, {"TOWN", 8}};
}

inline std::string ThreeRecords()
{
    auto f = TwoFields();
    return Table(f, {Record(' ', f, {"Walnut", "Oslo"}), Record('*', f, {"Birch", "Lima"}),
                     Record(' ', f, {"Cedar", "Accra"})});
}

} // namespace dbf
