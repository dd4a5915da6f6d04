#include "ui/controls/Helpers.h"
#include "ui/MessageCodes.h"

#include <cmath>
#include <cstring>

#include "app/Settings.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Window.h"
#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "platform/storage/Node.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "platform/translation/BitmapStream.h"
#include "platform/translation/TranslatorRoster.h"
#include "store/NoticeReceiver.h"

int32 DoAlert(const char* text)
{
    BAlert* alert = new BAlert("#E1401 Alert", text != nullptr ? text : "", " Outch ", nullptr,
                               nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT);
    return alert->Go();
}

namespace {

class AlertNotices : public NoticeReceiver
{
  public:
    void Notice(const char* text, notice_kind kind) override
    {
        if (kind != B_NOTICE_INFO) {
            DoAlert(text);
            return;
        }
        (new BAlert(NoticeTitle(kind), text, " Argh !", nullptr, nullptr, B_WIDTH_AS_USUAL,
                    B_INFO_ALERT))
            ->Go();
    }
};

} // namespace

void ShowNoticesAsAlerts()
{
    static AlertNotices alerts;
    SetNoticeReceiver(&alerts);
}

namespace {

uint8 TintChannel(uint8 value, float factor)
{
    // The quotient is cut towards zero and keeps only its low 8 bits, so a
    // channel that runs past 255 wraps (258 becomes 2); the rules below
    // catch the wrap. A quotient that is no number or too large to cut (a
    // factor of zero) counts as running past the top.
    const float quotient = float(value) / factor;
    int32 n = 256;
    if (std::isfinite(quotient) && std::fabs(quotient) < 65536.0f)
        n = int32(quotient) & 0xff;
    if (factor <= 0.99f) {
        if (n > 253 || n < value)
            return 244;
    } else if (n > 253 || n > value) {
        return 30;
    }
    return uint8(n);
}

} // namespace

rgb_color vytint_color(rgb_color color, float factor)
{
    rgb_color result = color;
    result.red = TintChannel(color.red, factor);
    result.green = TintChannel(color.green, factor);
    result.blue = TintChannel(color.blue, factor);
    return result;
}

rgb_color HasMsgColor(BMessage* message, rgb_color fallback)
{
    if (message == nullptr)
        return fallback;
    const void* data = nullptr;
    ssize_t size = 0;
    // A colour from a picker; shorter data is no colour (never read past it).
    if (message->FindData("RGBColor", B_RGB_COLOR_TYPE, &data, &size) == B_OK && size >= 4) {
        const uint8* bytes = static_cast<const uint8*>(data);
        return rgb_color{bytes[0], bytes[1], bytes[2], bytes[3]};
    }
    // A dropped file that carries a colour.
    entry_ref ref;
    if (message->FindRef("refs", &ref) == B_OK) {
        BNode node(&ref);
        uint8 bytes[4];
        if (node.InitCheck() == B_OK &&
            node.ReadAttr("RGBCOLOR", B_RGB_COLOR_TYPE, 0, bytes, sizeof(bytes)) == 4)
            return rgb_color{bytes[0], bytes[1], bytes[2], bytes[3]};
    }
    return fallback;
}

void MsgToWin(unsigned long code, const char* text, BWindow* window)
{
    if (window == nullptr) {
        DiagPrintf("can't send Message to Win :(\n");
        return;
    }
    if (text == nullptr)
        text = "";
    BMessage message(static_cast<uint32>(code));
    if (message.what == kMsgInfoText) {
        message.AddString("t2view", text);
    } else {
        message.AddString("unknown", text);
        DiagPrintf("#unknown Message to Win :\n<%s>\n", text);
    }
    window->PostMessage(&message);
}

BBitmap* GetImage(const char* path)
{
    if (path == nullptr)
        return nullptr;
    BFile file(path, B_READ_ONLY);
    BBitmapStream stream;
    if (file.InitCheck() != B_OK || !file.IsReadable() ||
        BTranslatorRoster::Default()->Translate(&file, nullptr, nullptr, &stream,
                                                B_TRANSLATOR_BITMAP) != B_OK) {
        DiagPrintf("\xC2\xA0"
                   "can't translate '%s'\n",
                   path);
        return nullptr;
    }
    BBitmap* bitmap = nullptr;
    if (stream.DetachBitmap(&bitmap) != B_OK)
        return nullptr;
    // A path too long for the setting is not remembered rather than cut.
    if (strlen(path) < sizeof(TheSettings().Getsetbackimage))
        BoundedCopy(TheSettings().Getsetbackimage, path);
    return bitmap;
}
