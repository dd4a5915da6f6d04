// The variable area of a report store: records packed from offset 0, looked
// up by a linear walk, replaced by erase-and-append.

#include "report/VyVarRam.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/support/Diagnostics.h"
#include "platform/support/Locker.h"
#include "platform/support/StringUtil.h"
#include "store/Fields.h"
#include "store/ListOps.h"

VyVarRam* vvr[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {

// Length of the valid record at offset off of an area whose first used bytes
// are records, or 0 when there is none.
int32 RecordLengthAt(const char* area, int32 used, int32 off)
{
    if (area == nullptr || off < 0 || off + 10 > used)
        return 0;
    const unsigned char* r = reinterpret_cast<const unsigned char*>(area) + off;
    int n = r[1];
    if (r[0] != 0x01 || r[2] != '[' || n < 1 || n > kVarNameMax || off + 6 + n > used)
        return 0;
    int v = r[4 + n];
    if (v < 1 || v > kVarValueMax)
        return 0;
    int32 length = n + v + 8;
    return off + length <= used ? length : 0;
}

// Writes the decimal digits of value at out; answers the end.
char* PutDecimal(char* out, unsigned long value)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

} // namespace

VyVarRam::VyVarRam()
    : capacity(0), data(nullptr), ok(false), used(0), lastPos(0), recCount(0), streamType(0),
      stream(nullptr), lock(nullptr), fStreamOpened(false), fStreamOwned(false), fResultErrors(0)
{
    name[0] = '\0';
    curName[0] = '\0';
    curValue[0] = '\0';
    recBuf[0] = '\0';
    for (auto& part : parts)
        part[0] = '\0';
    numBuf[0] = '\0';
    streamPath[0] = '\0';
    fWordsBuf[0] = '\0';
    fStringBuf[0] = '\0';
    fTimeBuf[0] = '\0';
    fResultErrorText[0] = '\0';
    fDumpFolder[0] = '\0';
}

VyVarRam::~VyVarRam()
{
    CloseHandle();
    delete lock;
    free(data);
}

bool VyVarRam::Init(const char* storeName, unsigned long size)
{
    BoundedCopy(name, storeName ? storeName : "", sizeof(name));
    curName[0] = '\0';
    free(data);
    data = nullptr;
    delete lock;
    lock = nullptr;
    used = 0;
    recCount = 0;
    lastPos = 0;
    capacity = 0;
    if (size <= INT32_MAX)
        data = static_cast<char*>(calloc(size ? size : 1, 1));
    if (data == nullptr) {
        DiagPrintf("VVR: Error Speicheranfordern..");
        ok = false;
        return false;
    }
    ok = true;
    capacity = static_cast<uint32>(size);
    lock = new BLocker("lop");
    return true;
}

bool VyVarRam::Fits(const char* record, size_t length) const
{
    if (data != nullptr && record >= data && record < data + capacity)
        return length <= static_cast<size_t>(data + capacity - record);
    if (record >= recBuf && record < recBuf + sizeof(recBuf))
        return length <= static_cast<size_t>(recBuf + sizeof(recBuf) - record);
    return record != nullptr;
}

bool VyVarRam::GetVarNamFrom(const char* record)
{
    if (!Fits(record, 3) || record[2] != '[')
        return false;
    int n = static_cast<unsigned char>(record[1]);
    if (!Fits(record, 3 + n))
        return false;
    if (n > kVarNameMax)
        n = kVarNameMax;
    memcpy(curName, record + 3, n);
    curName[n] = '\0';
    return true;
}

bool VyVarRam::GetVarInhFrom(const char* record)
{
    if (!Fits(record, 2))
        return false;
    int n = static_cast<unsigned char>(record[1]);
    if (!Fits(record, 5 + n))
        return false;
    int v = static_cast<unsigned char>(record[4 + n]);
    if (!Fits(record, 6 + n + v))
        return false;
    if (v > kVarValueMax)
        v = kVarValueMax;
    memcpy(curValue, record + 6 + n, v);
    curValue[v] = '\0';
    return true;
}

int VyVarRam::GetNextVarPos(const char* record)
{
    int n = Fits(record, 3) && record[2] == '[' ? static_cast<unsigned char>(record[1]) : -1;
    if (n < 0 || !Fits(record, 5 + n)) {
        DiagPrintf("##GetNextVarPos:OOPSS##\n");
        return 1;
    }
    return n + static_cast<unsigned char>(record[4 + n]) + 7;
}

int32 VyVarRam::RecordOffset(const char* record) const
{
    if (data == nullptr || record < data || record >= data + used)
        return -1;
    int32 want = static_cast<int32>(record - data);
    int32 off = 0;
    while (off < want) {
        int32 length = RecordLengthAt(data, used, off);
        if (length == 0)
            return -1;
        off += length;
    }
    return off == want && RecordLengthAt(data, used, off) ? off : -1;
}

int32 VyVarRam::FindRecord(const char* varName, size_t length)
{
    int32 off = 0;
    int32 last = -1;
    for (int32 recLen; (recLen = RecordLengthAt(data, used, off)) != 0; off += recLen) {
        const char* r = data + off;
        if (static_cast<unsigned char>(r[1]) == length && memcmp(r + 3, varName, length) == 0) {
            GetVarNamFrom(r);
            GetVarInhFrom(r);
            lastPos = static_cast<uint32>(off);
            return off;
        }
        lastPos = 0;
        last = off;
    }
    // The name of the record read last, as a step-by-step walk leaves it.
    if (last >= 0)
        GetVarNamFrom(data + last);
    return -1;
}

bool VyVarRam::FindeID(const char* varName)
{
    if (varName == nullptr)
        varName = "";
    size_t length = strlen(varName);
    if (length <= kVarNameMax && FindRecord(varName, length) >= 0)
        return true;
    DiagPrintf("NOT FOUND IN VARS:'%s'\n", varName);
    return false;
}

bool VyVarRam::IsVaria(const char* token)
{
    if (token == nullptr)
        return false;
    size_t length = strnlen(token, kVarNameMax + 1);
    if (length == 0 || length > kVarNameMax || token[length - 1] != '$')
        return false;
    return FindRecord(token, length) >= 0;
}

bool VyVarRam::PutVarToEnd(const char* varName, const char* value)
{
    size_t n = strnlen(varName ? varName : "", kVarNameMax);
    size_t v = strnlen(value ? value : "", kVarValueMax);
    // A length byte of 0 would make the record unreadable.
    if (n == 0 || v == 0 || data == nullptr)
        return false;
    size_t length = n + v + 8;
    if (static_cast<size_t>(used) + length >= capacity) {
        DiagPrintf("No Var-Memory!\n");
        return false;
    }
    char* r = recBuf;
    r[0] = 0x01;
    r[1] = static_cast<char>(n);
    r[2] = '[';
    memcpy(r + 3, varName, n);
    r[3 + n] = ']';
    r[4 + n] = static_cast<char>(v);
    r[5 + n] = '[';
    memcpy(r + 6 + n, value, v);
    r[6 + n + v] = ']';
    r[7 + n + v] = '\0';
    memcpy(data + used, recBuf, length);
    used += static_cast<int32>(length);
    recCount++;
    return true;
}

bool VyVarRam::EraseVarFrom(char* record)
{
    int32 off = Fits(record, 3) && record[2] == '[' ? RecordOffset(record) : -1;
    if (off < 0) {
        DiagPrintf("OOps\n");
        return false;
    }
    EraseRecordAt(off);
    return true;
}

void VyVarRam::EraseRecordAt(int32 off)
{
    int32 length = RecordLengthAt(data, used, off);
    if (length == 0)
        return;
    memmove(data + off, data + off + length, used - off - length);
    used -= length;
}

bool VyVarRam::AddVar(const char* varName, const char* value)
{
    // Copies first: the arguments may point into this store's own buffers.
    char newName[kVarNameMax + 1];
    char newValue[kVarValueMax + 1];
    BoundedCopy(newName, varName ? varName : "", sizeof(newName));
    if (value == nullptr || value[0] == '\0')
        BoundedCopy(newValue, "[*] ", sizeof(newValue));
    else
        BoundedCopy(newValue, value, sizeof(newValue));
    // A record cannot hold an empty name: such a variable is not set.
    if (newName[0] == '\0')
        return false;
    // The lookup of IsVaria finds the same first record FindeID would.
    if (IsVaria(newName))
        EraseRecordAt(static_cast<int32>(lastPos));
    return PutVarToEnd(newName, newValue);
}

void VyVarRam::AddDefVars()
{
    AddVar("_v__", "0.46");
    AddVar("CR$", "\n\r");
    AddVar("ID1$", "-Sample Author--");
    AddVar("ID2$", "-Sample Street--");
}

void VyVarRam::SetJobVars(ListHead* /*list*/)
{
    time_t now = time(nullptr);
    struct tm local;
    char text[256];
    bool haveTime = localtime_r(&now, &local) != nullptr;
    if (!haveTime || strftime(text, sizeof(text), "%H:%M:%S", &local) == 0)
        text[0] = '\0';
    AddVar("SYSTIME$", text);
    if (!haveTime || strftime(text, sizeof(text), "%d.%m.%Y", &local) == 0)
        text[0] = '\0';
    AddVar("SYSDATE$", text);
}

void VyVarRam::SetIdVarsB(ListHead* list, unsigned long index)
{
    if (list == nullptr || index >= list->anzahl)
        return;
    // Runs once for every card of a job: the names are made without printf.
    *PutDecimal(numBuf, index + 1) = '\0';
    AddVar("REC_NR$", numBuf);
    char varName[32] = "ID";
    for (int32 n = 0; n < list->AnzCells; n++) {
        char* end = PutDecimal(varName + 2, static_cast<unsigned long>(n));
        end[0] = '$';
        end[1] = '\0';
        AddVar(varName,
               GetFieldFromIndex(list, static_cast<uint32>(index), static_cast<uint32>(n)));
    }
}

void VyVarRam::SetDumpFolder(const char* folder)
{
    BoundedCopy(fDumpFolder, folder ? folder : "", sizeof(fDumpFolder));
}

void VyVarRam::SaveVar()
{
    if (data == nullptr)
        return;
    char path[kStreamPathSize + 16];
    if (snprintf(path, sizeof(path), "%s%s.vvr", fDumpFolder, name) >= (int)sizeof(path))
        return;
    // A snapshot rewritten often: replaced atomically, not synced.
    if (WriteFileSafely(path, data, capacity,
                        {.attributes = B_SAFE_FRESH_ATTRIBUTES,
                         .keepMode = false,
                         .newMode = 0644,
                         .durable = false,
                         .followLink = false}) != B_OK)
        DiagPrintf("VVR: dump '%s' not written\n", path);
}

void VyVarRam::ZeigeVar()
{
    DiagPrintf("--VyVarRam : '%s' --\n", name);
    for (uint32 i = 0; data != nullptr && i < capacity; i++) {
        DiagWrite(data + i, 1);
        if (data[i] == 0x01)
            DiagWrite("\n", 1);
    }
    DiagPrintf("\n--size: %d -- used: %d --", static_cast<int>(capacity), static_cast<int>(used));
}

void VyVarRam::ListeVonVars(unsigned start)
{
    int32 off = 0;
    int count = 0;
    for (int32 length; (length = RecordLengthAt(data, used, off)) != 0; off += length, count++) {
        if (static_cast<unsigned>(count) < start)
            continue;
        GetVarNamFrom(data + off);
        GetVarInhFrom(data + off);
        DiagPrintf("[%d] @%d '%s' = '%s'\n", count, static_cast<int>(off), curName, curValue);
    }
}

void VyVarRam::VarInfo()
{
    DiagPrintf("VVR '%s': size %u used %d records %d ok %d\n", name,
               static_cast<unsigned>(capacity), static_cast<int>(used), static_cast<int>(recCount),
               ok ? 1 : 0);
}

void VyVarRam::LastIn()
{
    int32 off = 0;
    int32 last = -1;
    for (int32 length; (length = RecordLengthAt(data, used, off)) != 0; off += length)
        last = off;
    if (last < 0) {
        DiagPrintf("VVR '%s': empty\n", name);
        return;
    }
    GetVarNamFrom(data + last);
    GetVarInhFrom(data + last);
    DiagPrintf("VVR last: '%s' = '%s'\n", curName, curValue);
}
