#include "platform/translation/Catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// The one context of the program's texts.
const char kContext[] = "Dravo";

QTranslator* sCatalogue = nullptr;
void (*sRecorder)(const char*) = nullptr;
std::mutex sLock;
// Translations handed out stay put: the views keep the pointers.
std::unordered_map<std::string, std::string>* sShown = nullptr;

// The folder of the running program (links resolved).
QString ProgramFolderPath()
{
    return QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).absolutePath();
}

} // namespace

bool LoadCatalogue(const char* folder, const char* locale)
{
    UnloadCatalogue();
    QStringList places;
    if (folder != nullptr) {
        places << QString::fromUtf8(folder);
    } else {
        const QString program = ProgramFolderPath();
        places << program + "/translations" << program + "/../share/dravo/translations";
    }
    auto* catalogue = new QTranslator();
    for (const QString& place : places) {
        const QLocale language =
            locale != nullptr ? QLocale(QString::fromUtf8(locale)) : QLocale::system();
        if (catalogue->load(language, "dravo", "_", place, ".qm")) {
            std::lock_guard<std::mutex> hold(sLock);
            sCatalogue = catalogue;
            return true;
        }
    }
    delete catalogue;
    return false;
}

void UnloadCatalogue()
{
    std::lock_guard<std::mutex> hold(sLock);
    delete sCatalogue;
    sCatalogue = nullptr;
}

const char* Translated(const char* source)
{
    if (source == nullptr)
        return source;
    if (sRecorder != nullptr && source[0] != '\0')
        sRecorder(source);
    std::lock_guard<std::mutex> hold(sLock);
    if (sCatalogue == nullptr || source[0] == '\0')
        return source;
    const QString text = sCatalogue->translate(kContext, source);
    if (text.isEmpty())
        return source;
    if (sShown == nullptr)
        sShown = new std::unordered_map<std::string, std::string>();
    auto [entry, added] = sShown->try_emplace(source, text.toUtf8().toStdString());
    return entry->second.c_str();
}

bool HasTranslation(const char* source)
{
    std::lock_guard<std::mutex> hold(sLock);
    return sCatalogue != nullptr && source != nullptr &&
           !sCatalogue->translate(kContext, source).isEmpty();
}

void SetTranslationRecorder(void (*record)(const char*))
{
    sRecorder = record;
}
