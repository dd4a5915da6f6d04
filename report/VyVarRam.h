/*
 * Gives a report run one object to hold and passes each call on to one of three members, with no
 * checks and no state of its own. The members share a single store, so a lookup made here or
 * through Store() replaces the current name and value for both ways in. Init comes first, because
 * it makes the area the records lie in.
 */
#pragma once
// The report store of one report run: its variables (VarStore), the line
// evaluator (LineEvaluator) and the result stream (ResultStream), each with
// its own state, behind the names the windows and the job call. The store
// owns the three; the evaluator reads the variables and writes the result,
// the result reads "TARGET$" when it is finished.

#include <cstdio>

#include "platform/support/SupportDefs.h"
#include "report/ReportLanguage.h"
#include "report/ResultStream.h"
#include "report/VarStore.h"

class VyVarRam
{
  public:
    VyVarRam() : fResult(fStore), fEvaluator(fStore, fResult) {}
    VyVarRam(const VyVarRam&) = delete;
    VyVarRam& operator=(const VyVarRam&) = delete;

    VarStore& Store() { return fStore; }
    LineEvaluator& Evaluator() { return fEvaluator; }
    ResultStream& Result() { return fResult; }

    // The variables.
    bool Init(const char* storeName, unsigned long size) { return fStore.Init(storeName, size); }
    // Setting a name that exists erases its record and appends a new one, so the order changes: A,
    // B, C becomes B, C, A after A is set.
    bool AddVar(const char* varName, const char* value) { return fStore.AddVar(varName, value); }
    bool FindeID(const char* varName) { return fStore.FindeID(varName); }
    bool IsVaria(const char* token) { return fStore.IsVaria(token); }
    bool GetVarNamFrom(const char* record) { return fStore.GetVarNamFrom(record); }
    bool GetVarInhFrom(const char* record) { return fStore.GetVarInhFrom(record); }
    int GetNextVarPos(const char* record) { return fStore.GetNextVarPos(record); }
    bool PutVarToEnd(const char* varName, const char* value)
    {
        return fStore.PutVarToEnd(varName, value);
    }
    // The records behind the erased one move up to close the gap: with 20 bytes erased at offset
    // 50, the record from 70 starts at 50. Offsets and pointers taken earlier are stale.
    bool EraseVarFrom(char* record) { return fStore.EraseVarFrom(record); }
    void AddDefVars() { fStore.AddDefVars(); }
    void SetJobVars(ListHead* list) { fStore.SetJobVars(list); }
    // The store can replace a card's variables in one pass only while they are its last records.
    // An AddVar of another name between two cards makes it set them one by one, with the same
    // outcome.
    void SetIdVarsB(ListHead* list, unsigned long index) { fStore.SetIdVarsB(list, index); }
    void SaveVar() { fStore.SaveVar(); }
    void ZeigeVar() { fStore.ZeigeVar(); }
    void ListeVonVars(unsigned start = 0) { fStore.ListeVonVars(start); }
    void VarInfo() { fStore.VarInfo(); }
    void LastIn() { fStore.LastIn(); }
    void SetDumpFolder(const char* folder) { fStore.SetDumpFolder(folder); }

    uint32 Capacity() const { return fStore.Capacity(); }
    // Meant for finding records, not for writing. The name index lies beside the area and follows
    // only the store's own appends and erases, so bytes changed here would leave it pointing at
    // wrong records.
    char* Data() { return fStore.Data(); }
    const char* Data() const { return fStore.Data(); }
    int32 Used() const { return fStore.Used(); }
    int32 RecCount() const { return fStore.RecCount(); }
    bool IsOk() const { return fStore.IsOk(); }
    const char* Name() const { return fStore.Name(); }
    const char* CurName() const { return fStore.CurName(); }
    // Although const, this may copy the found record into the store's buffer, since a lookup
    // leaves just an offset. The pointer is to that one buffer, so copy the text if it must
    // outlast the next lookup.
    const char* CurValue() const { return fStore.CurValue(); }
    uint32 LastPos() const { return fStore.LastPos(); }

    // The line evaluator.
    void ZerlegeLine(const char* line) { fEvaluator.ZerlegeLine(line); }
    bool IsText(const char* token) { return fEvaluator.IsText(token); }
    bool IsLToken(const char* token) { return fEvaluator.IsLToken(token); }
    void func_arr(const char* token) { fEvaluator.func_arr(token); }
    void CleanTokVar(int last) { fEvaluator.CleanTokVar(last); }
    char* DoToken(char* part, int k) { return fEvaluator.DoToken(part, k); }
    int DoMatchS(const char* text, const char* pattern)
    {
        return fEvaluator.DoMatchS(text, pattern);
    }
    const char* DoWordsS(const char* text, int unused) { return fEvaluator.DoWordsS(text, unused); }
    char* DoFTimeS(const char* format, int unused) { return fEvaluator.DoFTimeS(format, unused); }
    char* DoSTRS(const char* count, const char* code, int unused)
    {
        return fEvaluator.DoSTRS(count, code, unused);
    }
    int WoIsEinesDavon(const char* text, const char* set, int from)
    {
        return fEvaluator.WoIsEinesDavon(text, set, from);
    }
    void ListTokVar(int last) { fEvaluator.ListTokVar(last); }

    // The result stream.
    FILE* SetStreamTo(int type, const char* folder) { return fResult.SetStreamTo(type, folder); }
    FILE* SetStreamToFolder(int type, const char* resultsFolder)
    {
        return fResult.SetStreamToFolder(type, resultsFolder);
    }
    void SetStreamToHandle(int type, FILE* handle) { fResult.SetStreamToHandle(type, handle); }
    void OUT(const char* text) { fResult.OUT(text); }
    bool CloseStream(int target, bool show) { return fResult.CloseStream(target, show); }
    int ResultErrors() const { return fResult.ResultErrors(); }
    const char* ResultErrorText() const { return fResult.ResultErrorText(); }
    const char* StreamPath() const { return fResult.StreamPath(); }
    int32 StreamType() const { return fResult.StreamType(); }
    FILE* Stream() const { return fResult.Stream(); }

  private:
    // Declared in the order they are made in: the result and the evaluator
    // refer to the store.
    VarStore fStore;
    ResultStream fResult;
    // Stays last: it is built from both members above, and destruction runs in reverse, so it goes
    // before the store and the result it refers to.
    LineEvaluator fEvaluator;
};
