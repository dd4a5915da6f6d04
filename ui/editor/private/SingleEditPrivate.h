/*
 * Holds constants only, declared inline so that the files including it share one definition of
 * each and no source file has to provide them.
 */
#pragma once
// What the card editor's files share: its colours, flags and texts.

#include <cstddef>

#include "platform/interface/InterfaceDefs.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

namespace single_edit {

inline const rgb_color kGrey217 = {217, 217, 217, 255};
inline const rgb_color kTaggedText = {200, 10, 10, 255};
inline const rgb_color kPlainText = {10, 10, 10, 255};
inline const uint32 kViewFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE;
inline const char kSeparator = 0x02;
inline const char kCardMark = 0x01;
inline const size_t kCardBuffer = 5120;
// SetNodeSettings shows this when there is no usable file node and also when a cell's record fails
// to be written.
inline const char kLoseSetting[] = "\tlose setting\nSave NEW-(or RENAMED)-LIST first!";
inline const char kCardTooBig[] = "Card-Size: is big!! \n\tnot CUTTED by 2KB!";

} // namespace single_edit
