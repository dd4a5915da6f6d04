#pragma once
// The MIME type of a node: the desktop's "user.mime_type" attribute, the same
// value the attribute "BEOS:TYPE" reads and writes.

#include "platform/storage/Node.h"

class BNodeInfo
{
  public:
    BNodeInfo();
    explicit BNodeInfo(BNode* node);
    virtual ~BNodeInfo();

    status_t SetTo(BNode* node);
    status_t InitCheck() const;

    // The stored type; a file that carries none gets the type its content
    // and name show, as the desktop's file manager would, without it being
    // written. Fails when neither tells anything. buffer of B_MIME_TYPE_LENGTH.
    status_t GetType(char* type) const;
    // Stores type ("media/subtype"); null removes it.
    status_t SetType(const char* type);

  private:
    BNode* fNode;
};

// The type the content and name of a file show ("image/png"); fails for a
// file that shows none. buffer of B_MIME_TYPE_LENGTH.
status_t sniff_mime_type(const char* path, char* type);
