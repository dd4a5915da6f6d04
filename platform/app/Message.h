#pragma once
// A message: a command code (what) and named fields. A field has one type and
// one or more values; values are kept as bytes, so a copy of a message is
// fully independent of the original.

#include <memory>
#include <string>
#include <vector>

#include "platform/app/AppDefs.h"
#include "platform/support/Point.h"
#include "platform/support/Rect.h"
#include "platform/support/SupportDefs.h"

struct entry_ref;

class BMessage
{
  public:
    BMessage();
    explicit BMessage(uint32 what);
    BMessage(const BMessage& other);
    BMessage& operator=(const BMessage& other);
    virtual ~BMessage();

    uint32 what;

    // Fields. A name holds values of one type only: adding a value of
    // another type under an existing name fails with B_BAD_TYPE.
    status_t AddString(const char* name, const char* string);
    status_t AddString(const char* name, const std::string& string);
    status_t AddInt8(const char* name, int8 value);
    status_t AddInt16(const char* name, int16 value);
    status_t AddInt32(const char* name, int32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddUInt32(const char* name, uint32 value);
    status_t AddBool(const char* name, bool value);
    status_t AddFloat(const char* name, float value);
    status_t AddDouble(const char* name, double value);
    status_t AddPointer(const char* name, const void* pointer);
    status_t AddRef(const char* name, const entry_ref* ref);
    status_t AddPoint(const char* name, BPoint point);
    status_t AddRect(const char* name, BRect rect);
    status_t AddMessage(const char* name, const BMessage* message);
    // fixedSize and numItems are accepted for the usual form and not needed.
    status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                     bool fixedSize = true, int32 numItems = 1);

    // Find: B_NAME_NOT_FOUND when the name is missing, B_BAD_TYPE when it
    // holds another type, B_BAD_INDEX past the last value. The string and
    // data pointers stay valid until the field is changed or removed.
    status_t FindString(const char* name, const char** string) const;
    status_t FindString(const char* name, int32 index, const char** string) const;
    status_t FindString(const char* name, std::string* string) const;
    status_t FindString(const char* name, int32 index, std::string* string) const;
    status_t FindInt8(const char* name, int8* value) const;
    status_t FindInt8(const char* name, int32 index, int8* value) const;
    status_t FindInt16(const char* name, int16* value) const;
    status_t FindInt16(const char* name, int32 index, int16* value) const;
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindInt64(const char* name, int64* value) const;
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindUInt32(const char* name, uint32* value) const;
    status_t FindUInt32(const char* name, int32 index, uint32* value) const;
    status_t FindBool(const char* name, bool* value) const;
    status_t FindBool(const char* name, int32 index, bool* value) const;
    status_t FindFloat(const char* name, float* value) const;
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindDouble(const char* name, double* value) const;
    status_t FindDouble(const char* name, int32 index, double* value) const;
    status_t FindPointer(const char* name, void** pointer) const;
    status_t FindPointer(const char* name, int32 index, void** pointer) const;
    status_t FindRef(const char* name, entry_ref* ref) const;
    status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
    status_t FindPoint(const char* name, BPoint* point) const;
    status_t FindPoint(const char* name, int32 index, BPoint* point) const;
    status_t FindRect(const char* name, BRect* rect) const;
    status_t FindRect(const char* name, int32 index, BRect* rect) const;
    status_t FindMessage(const char* name, BMessage* message) const;
    status_t FindMessage(const char* name, int32 index, BMessage* message) const;
    // B_ANY_TYPE matches a field of any type.
    status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
    status_t FindData(const char* name, type_code type, int32 index, const void** data,
                      ssize_t* numBytes) const;

    // Replace: the value at index (0 by default) of an existing field of the
    // same type.
    status_t ReplaceString(const char* name, const char* string);
    status_t ReplaceString(const char* name, int32 index, const char* string);
    status_t ReplaceInt8(const char* name, int8 value);
    status_t ReplaceInt8(const char* name, int32 index, int8 value);
    status_t ReplaceInt16(const char* name, int16 value);
    status_t ReplaceInt16(const char* name, int32 index, int16 value);
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceInt32(const char* name, int32 index, int32 value);
    status_t ReplaceInt64(const char* name, int64 value);
    status_t ReplaceInt64(const char* name, int32 index, int64 value);
    status_t ReplaceBool(const char* name, bool value);
    status_t ReplaceBool(const char* name, int32 index, bool value);
    status_t ReplaceFloat(const char* name, float value);
    status_t ReplaceFloat(const char* name, int32 index, float value);
    status_t ReplaceDouble(const char* name, double value);
    status_t ReplaceDouble(const char* name, int32 index, double value);
    status_t ReplacePointer(const char* name, const void* pointer);
    status_t ReplacePointer(const char* name, int32 index, const void* pointer);
    status_t ReplaceRef(const char* name, const entry_ref* ref);
    status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
    status_t ReplacePoint(const char* name, BPoint point);
    status_t ReplacePoint(const char* name, int32 index, BPoint point);
    status_t ReplaceRect(const char* name, BRect rect);
    status_t ReplaceRect(const char* name, int32 index, BRect rect);
    status_t ReplaceMessage(const char* name, const BMessage* message);
    status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
    status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
    status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
                         ssize_t numBytes);

    bool HasString(const char* name, int32 index = 0) const;
    bool HasInt8(const char* name, int32 index = 0) const;
    bool HasInt16(const char* name, int32 index = 0) const;
    bool HasInt32(const char* name, int32 index = 0) const;
    bool HasInt64(const char* name, int32 index = 0) const;
    bool HasBool(const char* name, int32 index = 0) const;
    bool HasFloat(const char* name, int32 index = 0) const;
    bool HasDouble(const char* name, int32 index = 0) const;
    bool HasPointer(const char* name, int32 index = 0) const;
    bool HasRef(const char* name, int32 index = 0) const;
    bool HasPoint(const char* name, int32 index = 0) const;
    bool HasRect(const char* name, int32 index = 0) const;
    bool HasMessage(const char* name, int32 index = 0) const;
    bool HasData(const char* name, type_code type, int32 index = 0) const;

    // Removes all values of a name, or one value (the field goes with its last).
    status_t RemoveName(const char* name);
    status_t RemoveData(const char* name, int32 index = 0);
    status_t MakeEmpty();
    bool IsEmpty() const;

    // Number of names holding the type (B_ANY_TYPE: all names).
    int32 CountNames(type_code type) const;
    // Type and number of values of a name.
    status_t GetInfo(const char* name, type_code* type, int32* count = nullptr) const;
    // The index-th name holding the type (B_ANY_TYPE: any), in the order added.
    status_t GetInfo(type_code type, int32 index, const char** name, type_code* foundType,
                     int32* count = nullptr) const;

    // Writes the message and its fields to the diagnostics channel.
    void PrintToStream() const;

    // Drop information, set by the layer when the message arrives as a drop.
    bool WasDropped() const { return fDropped; }
    BPoint DropPoint(BPoint* offset = nullptr) const;
    void SetDropPoint(BPoint where, BPoint offset = BPoint());

    // A self-contained byte form (what, fields, nested messages), and back.
    // Unflatten checks every length and leaves the message empty on bad data.
    std::string Flatten() const;
    status_t Unflatten(const void* data, size_t size);

  private:
    struct Field;

    Field* FindField(const char* name);
    const Field* FindField(const char* name) const;
    status_t AddValue(const char* name, type_code type, const void* data, size_t size);
    status_t ReplaceValue(const char* name, type_code type, int32 index, const void* data,
                          size_t size);
    status_t FindValue(const char* name, type_code type, int32 index, const void** data,
                       ssize_t* size) const;
    template <typename T>
    status_t FindFixed(const char* name, type_code type, int32 index, T* value) const;
    void PrintFields(int depth) const;

    std::vector<std::unique_ptr<Field>> fFields;
    bool fDropped = false;
    BPoint fDropPoint;
    BPoint fDropOffset;
};
