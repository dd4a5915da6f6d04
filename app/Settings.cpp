/*
 * Carries the program settings between memory and three attributes of one file, and prints time
 * stamps for diagnostics. Getsettings() and Setsettings() find the file through ProgramPath() and
 * share one layout, so a change to either needs the same change in the other. The frame is stored
 * as four floats in a fixed byte order, the colour as the bytes of its struct and the picture path
 * as text with its NUL.
 */
#include "app/Settings.h"

#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/app/Application.h"
#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "platform/storage/Node.h"
#include "platform/storage/Path.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/NoticeReceiver.h"
#include "store/ProgramFolder.h"

namespace {
// The program file: the running executable (links not followed), or the
// settings file standing in for it when the program is installed.
bool ProgramPath(BPath* path)
{
    // Without an application object Getsettings() fails quietly, while Setsettings() tells the
    // user.
    if (be_app == nullptr)
        return false;
    char file[B_PATH_NAME_LENGTH];
    return ProgramSettingsFile(file, sizeof(file)) && path->SetTo(file) == B_OK &&
           path->Path() != nullptr;
}

// "dv_rect" holds little-endian floats whatever the machine.
void PutFloat(unsigned char* at, float value)
{
    // Copying the bits avoids reading a float through a pointer of another type. For 100 they are
    // 0x42C80000, stored as the bytes 00 00 C8 42.
    uint32_t bits;
    memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; i++)
        at[i] = uint8_t(bits >> (8 * i));
}

float GetFloat(const unsigned char* at)
{
    uint32_t bits = 0;
    // The cast comes before the shift because a top byte of 0x80 or more, as in a negative float,
    // would not fit a signed int when shifted by 24.
    for (int i = 0; i < 4; i++)
        bits |= uint32_t(at[i]) << (8 * i);
    float value;
    memcpy(&value, &bits, 4);
    return value;
}
} // namespace

bool Getsettings(const char*)
{
    ProgramSettings& settings = TheSettings();
    BPath path;
    if (!ProgramPath(&path))
        return false;
    BNode node(path.Path());
    if (node.InitCheck() != B_OK) {
        UserNotice("can't set Setings from Node..\n");
        return false;
    }
    // Left, top, height, width: the stored order.
    unsigned char rect[16];
    // The buffer starts with the present values, so without a usable attribute the decoding below
    // gives the same frame back.
    PutFloat(rect, settings.GetsetWIN_X);
    PutFloat(rect + 4, settings.GetsetWIN_Y);
    PutFloat(rect + 8, settings.GetsetWIN_H);
    PutFloat(rect + 12, settings.GetsetWIN_W);
    unsigned char read[16];
    // A short read may have filled part of its buffer; the separate one keeps those bytes from
    // mixing with the present frame.
    if (node.ReadAttr("dv_rect", B_RECT_TYPE, 0, read, sizeof(read)) == ssize_t(sizeof(read)))
        memcpy(rect, read, sizeof(rect));
    settings.GetsetWIN_X = GetFloat(rect);
    settings.GetsetWIN_Y = GetFloat(rect + 4);
    settings.GetsetWIN_H = GetFloat(rect + 8);
    settings.GetsetWIN_W = GetFloat(rect + 12);

    rgb_color color;
    if (node.ReadAttr("dv_color", B_RGB_COLOR_TYPE, 0, &color, sizeof(color)) ==
        ssize_t(sizeof(color)))
        settings.Getsetbackcolor = color;

    // The path is stored whole (with its NUL), also when it is longer than
    // 255 bytes; one without its NUL is not taken.
    char image[sizeof(settings.Getsetbackimage)];
    ssize_t n = node.ReadAttr("dv_image", B_STRING_TYPE, 0, image, sizeof(image));
    // Only the n bytes read are searched, as the rest of image is uninitialised and the copy needs
    // a NUL to stop at. The test for n > 0 must come first: an error code cast to size_t would be
    // a huge length.
    if (n > 0 && memchr(image, 0, size_t(n)) != nullptr)
        BoundedCopy(settings.Getsetbackimage, image);
    return true;
}

void Setsettings(const char*)
{
    const ProgramSettings& settings = TheSettings();
    BPath path;
    if (!ProgramPath(&path)) {
        UserNotice("can't set Setings in Node..\n");
        return;
    }
    BNode node(path.Path());
    if (node.InitCheck() != B_OK)
        return;
    unsigned char rect[16];
    PutFloat(rect, settings.GetsetWIN_X);
    PutFloat(rect + 4, settings.GetsetWIN_Y);
    PutFloat(rect + 8, settings.GetsetWIN_H);
    PutFloat(rect + 12, settings.GetsetWIN_W);
    node.WriteAttr("dv_rect", B_RECT_TYPE, 0, rect, sizeof(rect));
    node.WriteAttr("dv_color", B_RGB_COLOR_TYPE, 0, &settings.Getsetbackcolor,
                   sizeof(settings.Getsetbackcolor));
    // The limit of one less than the array leaves room for the NUL. An empty path is still
    // written, as a single NUL byte, so it replaces an older picture at the next read.
    size_t length = strnlen(settings.Getsetbackimage, sizeof(settings.Getsetbackimage) - 1);
    char image[sizeof(settings.Getsetbackimage)];
    memcpy(image, settings.Getsetbackimage, length);
    image[length] = 0;
    node.WriteAttr("dv_image", B_STRING_TYPE, 0, image, length + 1);
}

void ShowAktTime()
{
    char buffer[256];
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    strftime(buffer, sizeof(buffer), "Time: %H:%M:%S", &local);
    DiagPrintf("'%s'\n", buffer);
}

void ShowAktTime(const char* text)
{
    char buffer[256];
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    strftime(buffer, sizeof(buffer), "%H:%M:%S", &local);
    DiagPrintf("%s:'%s'\n", text ? text : "", buffer);
}
