// The one part of BMimeType that needs pictures: the icon is encoded here,
// in the GUI library, and written by the storage kit.

#include <string>

#include "platform/interface/Bitmap.h"
#include "platform/interface/ColorMap.h"
#include "platform/storage/MimeType.h"

status_t BMimeType::SetIcon(const BBitmap* icon, icon_size size)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (icon == nullptr || !icon->IsValid() || (size != B_LARGE_ICON && size != B_MINI_ICON) ||
        icon->PixelWidth() != int32(size) || icon->PixelHeight() != int32(size))
        return B_BAD_VALUE;
    std::string png;
    if (!BitmapToPNG(*icon, &png))
        return B_BAD_VALUE;
    return SetIconPNG(png, size);
}
