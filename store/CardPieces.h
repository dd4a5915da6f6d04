#pragma once
// Cutting a data file into cards while it is read. Each stretch of the file
// is searched for card marks on the thread that read it, right after the
// read, and the nodes and cards of each piece are made there; at the end the
// pieces are linked at their seams and the index is filled on the threads.
// The marks become the cards' terminators, as the card scanner makes them.
//
// It stands in for the card scanner only where a cut at the marks gives the
// scanner's cards exactly: settings that change no byte (a card mark below
// 128 other than 0 and 2, field delimiter 2 or one of 128 and more), a file
// without the byte 0 or a byte to drop inside its cards, no card of
// kMaxCardScan bytes or more. Anything else is found during the read and
// Finish then answers false, with the buffer as it was read: the scanner
// takes over. Used by one load at a time, from the thread that loads.

#include <cstddef>
#include <memory>
#include <vector>

#include "store/ListOps.h"
#include "store/ListStorage.h"
#include "store/ParallelWork.h"

class CardPieces
{
  public:
    CardPieces() = default;
    CardPieces(const CardPieces&) = delete;
    CardPieces& operator=(const CardPieces&) = delete;

    // Whether the scan settings in force let a cut at the marks stand for
    // the scanner.
    static bool SettingsAllow();

    // For the read of the file (FileToRam's constructor).
    const ReadWatcher* Watcher() { return &fWatcher; }

    // After a whole read of size bytes into data (data[size] is 0): true
    // when the file was cut into cards; false, with the buffer's bytes as
    // they were read, when the scanner must cut it (also when use is false).
    bool Finish(char* data, size_t size, bool use = true);
    // After Finish answered true: the cards go into the empty list, whose
    // storage must keep data. fields gets the most field separators of any
    // card. False when there was no memory for the index (the cards are in
    // the list all the same, without an index).
    bool Give(ListHead* list, int32* fields);

  private:
    struct Piece
    {
        CardRun run;
        bool hasMark = false;      // a mark in the piece (or the start of the file)
        bool plain = true;         // nothing that asks for the scanner
        bool lastByteMark = false; // the file's last byte is a mark made 0
        long long firstMark = -1;
        long long lastMark = -1;
        int32 headSeparators = 0; // before the first mark
        int32 separators = 0;     // since the last mark (or the start)
        int32 most = 0;           // of the cards between marks of the piece
    };

    static void Start(void* data, size_t size, size_t pieces, uint32 threads);
    static void Read(void* data, const ReadStretch& stretch);
    inline void Scan(Piece& piece, CardMaker& maker, char* data, size_t size, size_t begin,
                     size_t end);
    // Scan, for processors with and without a bit count instruction.
    void ScanAny(Piece& piece, CardMaker& maker, char* data, size_t size, size_t begin, size_t end);
    void ScanCounting(Piece& piece, CardMaker& maker, char* data, size_t size, size_t begin,
                      size_t end);
    bool Close(Piece& piece, CardMaker& maker, char* data, size_t size, long long mark);
    void Undo(char* data, size_t size);

    ReadWatcher fWatcher{&Start, &Read, this};
    std::vector<Piece> fPieces;
    std::vector<std::unique_ptr<CardMaker>> fMakers; // one per reading thread
    bool fStarted = false;
    bool fCountInstruction = false;
    char fMark = 1;
    char fDrop = 0;
    char* fData = nullptr;
    int32 fMost = 0;
    size_t fCards = 0;
};
