#pragma once
// Simple Unicode case folding of UTF-8 text: what the search compares when
// case handling is off, so that "Über" and "über", "Σ", "σ" and "ς" are the
// same letters as "A" and "a" are. Bytes that are not UTF-8 stay as they are.

#include <cstddef>

#include "platform/support/SupportDefs.h"

// The folded form of a code point (itself when it has none).
uint32 SimpleFold(uint32 codePoint);

// A folded text is at most this much longer than the text, plus its NUL.
inline constexpr size_t kFoldGrowth = 2;

// Folds the NUL-terminated text into out, which holds at least
// kFoldGrowth * strlen(text) + 1 bytes: each well-formed UTF-8 character
// becomes its folded form; with foldAscii A-Z become a-z (a pattern keeps
// them: a capital there matches nothing); any other byte is copied. Answers
// the folded length.
size_t FoldUtf8(const char* text, char* out, bool foldAscii);

// True when the text holds a byte of 0x80 or more (before its NUL).
bool HoldsHighByte(const char* text);

// For the folded character at s (ASCII or well-formed UTF-8): its length,
// with mask[i] the bits in which byte i of any character that folds to it
// may differ from it; 0 when some such character has another length, or s
// is a capital A-Z, "\0" or no UTF-8.
size_t FoldFormsMask(const char* s, unsigned char mask[4]);
