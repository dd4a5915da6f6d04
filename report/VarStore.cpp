// The variable area of a report store: records packed from offset 0, looked
// up by a linear walk, replaced by erase-and-append.

#include "report/VarStore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/ProgramFolder.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/SafeFile.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/Locker.h"
#include "platform/support/StringUtil.h"
#include "store/Fields.h"
#include "store/ListOps.h"
#include <sys/stat.h>

namespace {

// Length of the valid record at offset off of an area whose first used bytes
// are records, or 0 when there is none.
int32 RecordLengthAt(const char* area, int32 fUsed, int32 off)
{
    if (area == nullptr || off < 0 || off + 10 > fUsed)
        return 0;
    const unsigned char* r = reinterpret_cast<const unsigned char*>(area) + off;
    int n = r[1];
    if (r[0] != 0x01 || r[2] != '[' || n < 1 || n > kVarNameMax || off + 6 + n > fUsed)
        return 0;
    int v = r[4 + n];
    if (v < 1 || v > kVarValueMax)
        return 0;
    int32 length = n + v + 8;
    return off + length <= fUsed ? length : 0;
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

VarStore::VarStore()
    : fCapacity(0), fData(nullptr), fOk(false), fUsed(0), fLastPos(0), fRecCount(0), fLock(nullptr)
{
    fName[0] = '\0';
    fCurName[0] = '\0';
    fCurValue[0] = '\0';
    fRecBuf[0] = '\0';
    fNumBuf[0] = '\0';
    fDumpFolder[0] = '\0';
}

VarStore::~VarStore()
{
    delete fLock;
    free(fData);
}

bool VarStore::Init(const char* storeName, unsigned long size)
{
    BoundedCopy(fName, storeName ? storeName : "", sizeof(fName));
    fCurName[0] = '\0';
    free(fData);
    fData = nullptr;
    delete fLock;
    fLock = nullptr;
    fUsed = 0;
    fRecCount = 0;
    fLastPos = 0;
    fCapacity = 0;
    if (size <= INT32_MAX)
        fData = static_cast<char*>(calloc(size ? size : 1, 1));
    if (fData == nullptr) {
        DiagPrintf("VVR: Error Speicheranfordern..");
        fOk = false;
        return false;
    }
    fOk = true;
    fCapacity = static_cast<uint32>(size);
    fLock = new BLocker("lop");
    return true;
}

bool VarStore::Fits(const char* record, size_t length) const
{
    if (fData != nullptr && record >= fData && record < fData + fCapacity)
        return length <= static_cast<size_t>(fData + fCapacity - record);
    if (record >= fRecBuf && record < fRecBuf + sizeof(fRecBuf))
        return length <= static_cast<size_t>(fRecBuf + sizeof(fRecBuf) - record);
    return record != nullptr;
}

bool VarStore::GetVarNamFrom(const char* record)
{
    if (!Fits(record, 3) || record[2] != '[')
        return false;
    int n = static_cast<unsigned char>(record[1]);
    if (!Fits(record, 3 + n))
        return false;
    if (n > kVarNameMax)
        n = kVarNameMax;
    memcpy(fCurName, record + 3, n);
    fCurName[n] = '\0';
    return true;
}

bool VarStore::GetVarInhFrom(const char* record)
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
    memcpy(fCurValue, record + 6 + n, v);
    fCurValue[v] = '\0';
    return true;
}

int VarStore::GetNextVarPos(const char* record)
{
    int n = Fits(record, 3) && record[2] == '[' ? static_cast<unsigned char>(record[1]) : -1;
    if (n < 0 || !Fits(record, 5 + n)) {
        DiagPrintf("##GetNextVarPos:OOPSS##\n");
        return 1;
    }
    return n + static_cast<unsigned char>(record[4 + n]) + 7;
}

int32 VarStore::RecordOffset(const char* record) const
{
    if (fData == nullptr || record < fData || record >= fData + fUsed)
        return -1;
    int32 want = static_cast<int32>(record - fData);
    int32 off = 0;
    while (off < want) {
        int32 length = RecordLengthAt(fData, fUsed, off);
        if (length == 0)
            return -1;
        off += length;
    }
    return off == want && RecordLengthAt(fData, fUsed, off) ? off : -1;
}

int32 VarStore::FindRecord(const char* varName, size_t length)
{
    int32 off = 0;
    int32 last = -1;
    for (int32 recLen; (recLen = RecordLengthAt(fData, fUsed, off)) != 0; off += recLen) {
        const char* r = fData + off;
        if (static_cast<unsigned char>(r[1]) == length && memcmp(r + 3, varName, length) == 0) {
            GetVarNamFrom(r);
            GetVarInhFrom(r);
            fLastPos = static_cast<uint32>(off);
            return off;
        }
        fLastPos = 0;
        last = off;
    }
    // The name of the record read last, as a step-by-step walk leaves it.
    if (last >= 0)
        GetVarNamFrom(fData + last);
    return -1;
}

bool VarStore::FindeID(const char* varName)
{
    if (varName == nullptr)
        varName = "";
    size_t length = strlen(varName);
    if (length <= kVarNameMax && FindRecord(varName, length) >= 0)
        return true;
    DiagPrintf("NOT FOUND IN VARS:'%s'\n", varName);
    return false;
}

bool VarStore::IsVaria(const char* token)
{
    if (token == nullptr)
        return false;
    size_t length = strnlen(token, kVarNameMax + 1);
    if (length == 0 || length > kVarNameMax || token[length - 1] != '$')
        return false;
    return FindRecord(token, length) >= 0;
}

bool VarStore::PutVarToEnd(const char* varName, const char* value)
{
    size_t n = strnlen(varName ? varName : "", kVarNameMax);
    size_t v = strnlen(value ? value : "", kVarValueMax);
    // A length byte of 0 would make the record unreadable.
    if (n == 0 || v == 0 || fData == nullptr)
        return false;
    size_t length = n + v + 8;
    if (static_cast<size_t>(fUsed) + length >= fCapacity) {
        DiagPrintf("No Var-Memory!\n");
        return false;
    }
    char* r = fRecBuf;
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
    memcpy(fData + fUsed, fRecBuf, length);
    fUsed += static_cast<int32>(length);
    fRecCount++;
    return true;
}

bool VarStore::EraseVarFrom(char* record)
{
    int32 off = Fits(record, 3) && record[2] == '[' ? RecordOffset(record) : -1;
    if (off < 0) {
        DiagPrintf("OOps\n");
        return false;
    }
    EraseRecordAt(off);
    return true;
}

void VarStore::EraseRecordAt(int32 off)
{
    int32 length = RecordLengthAt(fData, fUsed, off);
    if (length == 0)
        return;
    memmove(fData + off, fData + off + length, fUsed - off - length);
    fUsed -= length;
}

bool VarStore::AddVar(const char* varName, const char* value)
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
        EraseRecordAt(static_cast<int32>(fLastPos));
    return PutVarToEnd(newName, newValue);
}

void VarStore::AddDefVars()
{
    AddVar("_v__", "0.46");
    AddVar("CR$", "\n\r");
    AddVar("ID1$", "-Sample Author--");
    AddVar("ID2$", "-Sample Street--");
}

void VarStore::SetJobVars(ListHead* /*list*/)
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

void VarStore::SetIdVarsB(ListHead* list, unsigned long index)
{
    if (list == nullptr || index >= list->anzahl)
        return;
    // Runs once for every card of a job: the names are made without printf.
    *PutDecimal(fNumBuf, index + 1) = '\0';
    AddVar("REC_NR$", fNumBuf);
    char varName[32] = "ID";
    for (int32 n = 0; n < list->AnzCells; n++) {
        char* end = PutDecimal(varName + 2, static_cast<unsigned long>(n));
        end[0] = '$';
        end[1] = '\0';
        AddVar(varName,
               GetFieldFromIndex(list, static_cast<uint32>(index), static_cast<uint32>(n)));
    }
}

void VarStore::SetDumpFolder(const char* folder)
{
    BoundedCopy(fDumpFolder, folder ? folder : "", sizeof(fDumpFolder));
}

bool VarStore::DefaultDumpFolder(char* folder, size_t size)
{
    // Never the current folder: the dump holds card values and would replace
    // a file of the user's there.
    struct stat st;
    int n = snprintf(folder, size, "%s_RESULTS/", ProgramFolder());
    if (n > 0 && size_t(n) < size && stat(folder, &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    char cache[kStreamPathSize];
    if (find_directory(B_USER_CACHE_DIRECTORY, 0, true, cache, sizeof(cache)) != B_OK)
        return false;
    n = snprintf(folder, size, "%s/dravo", cache);
    if (n < 0 || size_t(n) >= size || (mkdir(folder, 0700) != 0 && errno != EEXIST))
        return false;
    return snprintf(folder, size, "%s/dravo/", cache) < int(size);
}

void VarStore::SaveVar()
{
    if (fData == nullptr)
        return;
    char folder[kStreamPathSize];
    if (fDumpFolder[0] != '\0') {
        BoundedCopy(folder, fDumpFolder, sizeof(folder));
    } else if (!DefaultDumpFolder(folder, sizeof(folder))) {
        DiagPrintf("VVR: no folder for the dump\n");
        return;
    }
    char path[kStreamPathSize + 16];
    if (snprintf(path, sizeof(path), "%s%s.vvr", folder, fName) >= (int)sizeof(path))
        return;
    // A snapshot rewritten often: replaced atomically, not synced.
    if (WriteFileSafely(path, fData, fCapacity,
                        {.attributes = B_SAFE_FRESH_ATTRIBUTES,
                         .keepMode = false,
                         .newMode = 0644,
                         .durable = false,
                         .followLink = false}) != B_OK)
        DiagPrintf("VVR: dump '%s' not written\n", path);
}

void VarStore::ZeigeVar()
{
    DiagPrintf("--VyVarRam : '%s' --\n", fName);
    for (uint32 i = 0; fData != nullptr && i < fCapacity; i++) {
        DiagWrite(fData + i, 1);
        if (fData[i] == 0x01)
            DiagWrite("\n", 1);
    }
    DiagPrintf("\n--size: %d -- used: %d --", static_cast<int>(fCapacity), static_cast<int>(fUsed));
}

void VarStore::ListeVonVars(unsigned start)
{
    int32 off = 0;
    int count = 0;
    for (int32 length; (length = RecordLengthAt(fData, fUsed, off)) != 0; off += length, count++) {
        if (static_cast<unsigned>(count) < start)
            continue;
        GetVarNamFrom(fData + off);
        GetVarInhFrom(fData + off);
        DiagPrintf("[%d] @%d '%s' = '%s'\n", count, static_cast<int>(off), fCurName, fCurValue);
    }
}

void VarStore::VarInfo()
{
    DiagPrintf("VVR '%s': size %u used %d records %d ok %d\n", fName,
               static_cast<unsigned>(fCapacity), static_cast<int>(fUsed),
               static_cast<int>(fRecCount), fOk ? 1 : 0);
}

void VarStore::LastIn()
{
    int32 off = 0;
    int32 last = -1;
    for (int32 length; (length = RecordLengthAt(fData, fUsed, off)) != 0; off += length)
        last = off;
    if (last < 0) {
        DiagPrintf("VVR '%s': empty\n", fName);
        return;
    }
    GetVarNamFrom(fData + last);
    GetVarInhFrom(fData + last);
    DiagPrintf("VVR last: '%s' = '%s'\n", fCurName, fCurValue);
}
