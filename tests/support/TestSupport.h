#pragma once
// Shared fixtures of the test programs.

#include "platform/core/SysUtils.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

// Texts in failure messages, quoted.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A throw-away folder; removed with the object.
class TTempFolder {
public:
    TTempFolder();
    String Path() const;  // with a trailing '/'
    String File(const String& name) const { return Path() + name; }
private:
    QTemporaryDir FDir;
};

// A program folder of the test's own for as long as the test lives: test
// programs that run side by side may all be handed one folder, and another
// program's ports in the settings file or its rows in the database must never
// be read as this test's (nor its files cleared by this test).
class TOwnProgramFolder {
public:
    TOwnProgramFolder() : FSaved(qgetenv("COMPARISON_HOME")) {
        qputenv("COMPARISON_HOME", FFolder.Path().toLocal8Bit());
    }
    ~TOwnProgramFolder() { qputenv("COMPARISON_HOME", FSaved); }
    String Path() const { return FFolder.Path(); }
    TOwnProgramFolder(const TOwnProgramFolder&) = delete;
    TOwnProgramFolder& operator=(const TOwnProgramFolder&) = delete;

private:
    TTempFolder FFolder;
    QByteArray FSaved;
};

// Pins the Russian regional profile for the lifetime of the object and
// restores the previous one afterwards.
class TRussianProfile {
public:
    TRussianProfile();
    ~TRussianProfile();
private:
    TFormatSettings FSaved;
};

// Folder for window pictures when COMPARISON_SNAPSHOTS names one, else empty.
String SnapshotFolder();

// Runs Work in a child process of a user without privileges ("nobody" where
// the tests run as root, who may open what others may not; the same user
// otherwise) and answers what Work returned, or "setuid failed". The child
// runs Work alone: no event loop, nothing of the parent's threads.
QByteArray InChildWithoutPrivileges(const std::function<QByteArray()>& Work);

// A lab's shared file: another user's (65534:100), writable by the group,
// with a second name (a hard link, a backup) when Second is given. Only root
// can make one.
void MakeLabSharedFile(const QByteArray& Path, const QByteArray& Second = QByteArray());
// Expects the file still the lab's shared one, with its Names names.
void ExpectLabSharedFile(const QByteArray& Path, unsigned Names);

// A process of the test's own that lives until End (or the object's end):
// another program holding something for as long as the test needs it.
class TLivingProcess {
public:
    TLivingProcess();
    ~TLivingProcess() { End(); }
    TLivingProcess(const TLivingProcess&) = delete;
    TLivingProcess& operator=(const TLivingProcess&) = delete;
    int Pid() const { return FPid; }
    // Ends the process and waits for it: its id names no process then.
    void End();
private:
    int FPid = -1;
    int FHold = -1;  // its end of the pipe it waits on
};

