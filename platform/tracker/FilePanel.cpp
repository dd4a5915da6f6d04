/*
 * Wraps a Qt file dialog and turns its acceptance into a BMessage sent to the target. The folder,
 * the proposed name and the message live in members, so they outlast each showing, and Show puts
 * the folder and name back into the dialog. Without widgets no dialog is made: the setters still
 * store their values, while showing and labelling do nothing, so each use of the dialog outside
 * Accepted is guarded by a null test.
 */
#include "platform/tracker/FilePanel.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>

#include "platform/app/Message.h"
#include "platform/interface/private/QtSupport.h"
#include "platform/storage/Path.h"
#include "platform/translation/Catalogue.h"

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
                       uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message,
                       BRefFilter*, bool modal, bool hideWhenDone)
    : fMode(mode), fMessage(message), fDialog(nullptr), fFlavors(nodeFlavors),
      fMultiple(allowMultipleSelection), fHideWhenDone(hideWhenDone)
{
    if (target != nullptr)
        fTarget = *target;
    const char* home = getenv("HOME");
    fDirectory = directory && directory->IsValid() ? directory->Path() : (home ? home : "/");
    if (!bqt::HaveWidgets())
        return;
    fDialog = new QFileDialog();
    fDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    fDialog->setWindowTitle(mode == B_OPEN_PANEL ? "Open" : "Save");
    fDialog->setAcceptMode(mode == B_OPEN_PANEL ? QFileDialog::AcceptOpen
                                                : QFileDialog::AcceptSave);
    if (mode == B_OPEN_PANEL) {
        // Folders are chosen only when files are not accepted as well: B_DIRECTORY_NODE alone (4)
        // selects folder mode, while 5 or the default 0 selects files. Folder mode comes before
        // the multiple selection choice.
        bool folders = (nodeFlavors & B_DIRECTORY_NODE) && !(nodeFlavors & B_FILE_NODE);
        fDialog->setFileMode(folders                  ? QFileDialog::Directory
                             : allowMultipleSelection ? QFileDialog::ExistingFiles
                                                      : QFileDialog::ExistingFile);
    } else {
        fDialog->setFileMode(QFileDialog::AnyFile);
    }
    fDialog->setModal(modal);
    fDialog->setDirectory(QString::fromUtf8(fDirectory.c_str()));
    // The lambdas hold this, which is sound because the destructor deletes the dialog, and its
    // connections with it, while the panel's members still exist.
    QObject::connect(fDialog, &QFileDialog::accepted, [this] { Accepted(); });
    // The folder last used is where the panel opens next time.
    QObject::connect(fDialog, &QFileDialog::directoryEntered,
                     [this](const QString& dir) { fDirectory = dir.toUtf8().toStdString(); });
}

BFilePanel::~BFilePanel()
{
    delete fDialog;
    delete fMessage;
}

void BFilePanel::Show()
{
    if (fDialog == nullptr)
        return;
    // The folder goes in before the name, so that a name without a path is proposed inside it.
    fDialog->setDirectory(QString::fromUtf8(fDirectory.c_str()));
    if (fMode == B_SAVE_PANEL && !fSaveText.empty())
        fDialog->selectFile(QString::fromUtf8(fSaveText.c_str()));
    fDialog->show();
    fDialog->raise();
}

void BFilePanel::Hide()
{
    if (fDialog != nullptr)
        fDialog->hide();
}

bool BFilePanel::IsShowing() const
{
    return fDialog != nullptr && fDialog->isVisible();
}

void BFilePanel::SetTarget(BMessenger target)
{
    fTarget = target;
}

void BFilePanel::SetMessage(BMessage* message)
{
    // Setting the message already held must not reach the delete below, which would leave fMessage
    // dangling. Passing null brings back the default message of the mode.
    if (message == fMessage)
        return;
    delete fMessage;
    fMessage = message;
}

void BFilePanel::SetPanelDirectory(const entry_ref* directory)
{
    if (directory != nullptr && directory->IsValid())
        SetPanelDirectory(directory->PathCString());
}

void BFilePanel::SetPanelDirectory(const char* path)
{
    if (path == nullptr)
        return;
    fDirectory = path;
    if (fDialog != nullptr)
        fDialog->setDirectory(QString::fromUtf8(path));
}

void BFilePanel::GetPanelDirectory(entry_ref* directory) const
{
    if (directory != nullptr)
        directory->SetTo(fDirectory.c_str());
}

void BFilePanel::SetSaveText(const char* text)
{
    // Kept even without a dialog or in open mode; null clears it, and Show then proposes no name.
    fSaveText = text ? text : "";
    if (fDialog != nullptr && fMode == B_SAVE_PANEL)
        fDialog->selectFile(QString::fromUtf8(fSaveText.c_str()));
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
    // Labels are not stored, so one set while there is no dialog is lost.
    if (fDialog == nullptr || label == nullptr)
        return;
    fDialog->setLabelText(button == B_CANCEL_BUTTON ? QFileDialog::Reject : QFileDialog::Accept,
                          bqt::FromBytes(Translated(label)));
}

// Runs on the dialog's accepted signal, so fDialog is never null here. The folder is remembered
// before the test for an empty selection.
void BFilePanel::Accepted()
{
    QStringList files = fDialog->selectedFiles();
    fDirectory = fDialog->directory().absolutePath().toUtf8().toStdString();
    if (fHideWhenDone)
        fDialog->hide();
    if (files.isEmpty())
        return;
    if (fMode == B_OPEN_PANEL) {
        // A copy is filled for each acceptance; adding to fMessage itself would pile up the refs
        // of earlier choices.
        BMessage message(fMessage ? *fMessage : BMessage(B_REFS_RECEIVED));
        for (const QString& file : files) {
            entry_ref ref(file.toUtf8().constData());
            message.AddRef("refs", &ref);
        }
        fTarget.SendMessage(&message);
        return;
    }
    // Save: the folder and the name typed.
    std::string path = files.first().toUtf8().toStdString();
    // Splits at the last slash: "/tmp/a.txt" gives "/tmp" and "a.txt". For "/a.txt" the folder
    // part comes out empty and is turned into "/" below; a name without a slash takes the dialog's
    // folder.
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? fDirectory : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (folder.empty())
        folder = "/";
    BMessage message(fMessage ? *fMessage : BMessage(B_SAVE_REQUESTED));
    entry_ref dir(folder.c_str());
    message.AddRef("directory", &dir);
    message.AddString("name", name.c_str());
    fTarget.SendMessage(&message);
}
