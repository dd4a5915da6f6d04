#pragma once
// The picture translators: every format Qt's image readers know (PNG, JPEG,
// GIF, BMP, TIFF, WebP, ... as installed). Pictures come out as B_RGBA32
// bitmaps.

#include "platform/support/SupportDefs.h"

class BFile;
class BMessage;
class BPositionIO;

enum : uint32 {
    B_TRANSLATOR_BITMAP = 'bits',
    B_TRANSLATOR_ANY_TYPE = 0,
};

struct translator_info
{
    uint32 type = 0;
    int32 translator = 0;
    uint32 group = 0;
    float quality = 0;
    float capability = 0;
    char name[256] = {};
    char MIME[256] = {};
};

class BTranslatorRoster
{
  public:
    static BTranslatorRoster* Default();

    // Reads the whole source and, when a reader knows its format, puts the
    // picture into the destination (a BBitmapStream). B_NO_TRANSLATOR when
    // no reader knows it, B_BAD_VALUE for a wrong destination.
    status_t Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                       BPositionIO* destination, uint32 wantOutType, uint32 hintType = 0,
                       const char* hintMIME = nullptr);
    status_t Translate(BFile* source, const translator_info* info, BMessage* ioExtension,
                       BPositionIO* destination, uint32 wantOutType, uint32 hintType = 0,
                       const char* hintMIME = nullptr);

    // Translates bytes in memory; the common part of both forms.
    status_t TranslateBytes(const void* data, size_t size, BPositionIO* destination,
                            uint32 wantOutType);

    // Largest source accepted (bigger files are refused, not read).
    static constexpr off_t kMaxSourceSize = off_t(256) * 1024 * 1024;
};

enum : int32 {
    B_NO_TRANSLATOR = -0x7fff5001,
};
