#pragma once
// File types in the user's shared MIME database ($XDG_DATA_HOME/mime).
// A type of ours is a package file mime/packages/<media>-<subtype>.xml;
// a type counts as installed when that file exists or the database knows the
// type. Setting anything on a type writes our package file (and so installs
// the type); what the user put into it stays.

#include <string>

#include "platform/support/SupportDefs.h"

class BBitmap;

enum icon_size {
    B_LARGE_ICON = 32,
    B_MINI_ICON = 16,
};

enum app_verb {
    B_OPEN = 0,
};

class BMimeType
{
  public:
    BMimeType();
    explicit BMimeType(const char* type);
    virtual ~BMimeType();

    status_t SetTo(const char* type);
    void Unset();
    status_t InitCheck() const { return fStatus; }
    const char* Type() const { return fType.c_str(); }
    bool IsValid() const { return fStatus == B_OK; }
    static bool IsValid(const char* type);

    bool IsInstalled() const;
    // Writes our package file when it is missing and updates the database.
    status_t Install();
    // Removes our package file and icons (a user's own definitions stay).
    status_t Delete();

    status_t SetShortDescription(const char* description);
    status_t GetShortDescription(char* description) const; // B_MIME_TYPE_LENGTH
    status_t SetLongDescription(const char* description);
    status_t GetLongDescription(char* description) const; // B_MIME_TYPE_LENGTH
    // Writes the icon as a PNG into the user's hicolor icon theme (part of
    // the GUI library, which encodes pictures).
    status_t SetIcon(const BBitmap* icon, icon_size size);
    // How the desktop knows the type by a file's content: the rule is a
    // shared-mime-info <magic> element with its <match> elements, e.g.
    //   <magic priority="50"><match type="byte" value="0x01" offset="0"/></magic>
    // It replaces the rule in our package (another definition's rules stay).
    status_t SetSnifferRule(const char* rule);
    // The rule of our package, as one line of XML (the compiled database
    // keeps none).
    status_t GetSnifferRule(std::string* rule) const;
    // B_OK for a rule SetSnifferRule takes; B_BAD_VALUE names no reason.
    static status_t CheckSnifferRule(const char* rule);

    // "application/x-vnd.VY-Dravo" becomes our desktop entry, made the default
    // for the type in mimeapps.list (unless the user chose another default);
    // "application/x-vnd.Be-STEE" (the styled text editor) makes the type a
    // sub-class of text/plain, so the desktop's text editor opens it.
    status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);
    status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;

    // Where our package file of this type lives.
    std::string PackagePath() const;
    // The icon name of the type ("text-x-dv_data").
    std::string IconName() const;

  private:
    // The icon already encoded as PNG: what SetIcon writes.
    status_t SetIconPNG(const std::string& png, icon_size size);

    std::string fType;
    status_t fStatus;
};

// The signature of this application and the desktop entry that stands for it.
#define DRAVO_APP_SIGNATURE "application/x-vnd.VY-Dravo"
#define DRAVO_DESKTOP_ENTRY "dravo.desktop"
#define STYLED_EDIT_SIGNATURE "application/x-vnd.Be-STEE"
