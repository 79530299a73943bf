#pragma once
// Ini files with Windows profile semantics: sections and keys compared
// without regard to case, order kept, values as plain text (no escaping, no
// lists), surrounding quotes stripped on read. The file is read as it was
// written and written back the same way: UTF-8 (with its byte-order mark
// when it had one), UTF-16 with its byte-order mark or without one, and
// Windows-1251. The lines of a file that is neither UTF-16 nor marked are
// weighed: a line that is no UTF-8 reads as Windows-1251 whatever the other
// lines hold, and so does a line that is UTF-8 only by accident (a pair of
// Windows-1251 bytes such as "ПЁ" or "М»", which make characters no text
// holds) in a file with no line of UTF-8 as texts hold it or with lines that
// are no UTF-8, and a line whose UTF-8 is small letters standing alone
// ("Р№17" would be "й17") in a file with lines that are no UTF-8 and no
// other line of UTF-8; every other line reads as UTF-8. A file of Windows-1251
// lines alone is a Windows-1251 file: it stays so while every character
// written has a form there and its lines still weigh as Windows-1251; else
// the whole file is written in UTF-8, with the mark, so that a file is
// never made of two encodings. In a file of UTF-8 the lines read as
// Windows-1251 (Problem() names them) stay in the file byte for byte until
// their key is written. Lines that are not rewritten keep their bytes, their
// line breaks included; a line written takes the file's own line break. A file beyond MaxFileSize, in an
// encoding the reader does not take, one that cannot be read, or a name
// that stands for no plain file (a folder, a named pipe, a device) is
// refused: it reads as empty and is never written (every write raises); a
// symbolic link, or a chain of them, to a plain file is read and written
// through, the links left as they are. Comments and lines that are not
// understood stay in place when the file is rewritten; only changed keys
// are rewritten. Changes are written whole (WriteFileAtomically): through a
// temporary file and a rename, or in place with the old content put aside
// where a rename would lose the file's owner, group, mode or hard links, so
// a kill never leaves half a file that the next reading does not make whole
// again; a write that fails raises
// EIniFileException and leaves the file as it was, and so does one that
// would make the file larger than MaxFileSize.

#include "platform/core/Classes.h"

#include <memory>

class TCustomIniFile {
public:
    explicit TCustomIniFile(const String& fileName) : FFileName(fileName) {}
    virtual ~TCustomIniFile() = default;
    const String& FileName() const { return FFileName; }

    virtual String ReadString(const String& section, const String& ident, const String& def) = 0;
    virtual void WriteString(const String& section, const String& ident, const String& value) = 0;
    virtual int ReadInteger(const String& section, const String& ident, int def);
    virtual void WriteInteger(const String& section, const String& ident, int value);
    // Regional format; reading accepts both ',' and '.' as the decimal separator.
    virtual double ReadFloat(const String& section, const String& ident, double def);
    virtual void WriteFloat(const String& section, const String& ident, double value);
    virtual bool ReadBool(const String& section, const String& ident, bool def);
    virtual void WriteBool(const String& section, const String& ident, bool value);  // "1"/"0"
    virtual TDateTime ReadDateTime(const String& section, const String& ident, TDateTime def);
    virtual void WriteDateTime(const String& section, const String& ident, TDateTime value);
    virtual void ReadSection(const String& section, TStrings* strings) = 0;
    virtual void ReadSections(TStrings* strings) = 0;
    virtual void ReadSectionValues(const String& section, TStrings* strings) = 0;
    virtual void EraseSection(const String& section) = 0;
    virtual void DeleteKey(const String& section, const String& ident) = 0;
    virtual bool SectionExists(const String& section);
    virtual bool ValueExists(const String& section, const String& ident);
    virtual void UpdateFile() = 0;

    // What the last reading found wrong with the file, in the user's words:
    // why it was refused, or which lines hold bytes that are no text. Empty
    // for a sound file.
    virtual String Problem() const { return String(); }
    // Whether the file was refused (read as empty, never written).
    virtual bool Refused() const { return false; }

protected:
    String FFileName;
};

// Reads the whole file at creation and writes it back on UpdateFile (and, if
// changed, when destroyed; a failure there is swallowed since a destructor
// must not throw — call UpdateFile to learn of it).
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const String& fileName);
    ~TMemIniFile() override;
    String ReadString(const String& section, const String& ident, const String& def) override;
    void WriteString(const String& section, const String& ident, const String& value) override;
    void ReadSection(const String& section, TStrings* strings) override;
    void ReadSections(TStrings* strings) override;
    void ReadSectionValues(const String& section, TStrings* strings) override;
    void EraseSection(const String& section) override;
    void DeleteKey(const String& section, const String& ident) override;
    void UpdateFile() override;
    void Rename(const String& fileName, bool reload);
    void Clear();
    void GetStrings(TStrings* list);
    void SetStrings(TStrings* list);
    bool Modified() const { return FModified; }
    String Problem() const override;
    bool Refused() const override;

    // A settings file the program writes holds a few kilobytes (its
    // edits' texts are as short as the archive's columns, a grid's layout a
    // line a column); a file beyond this is no settings file and is refused
    // unread. Small enough that any file taken is read and written back at
    // once and in a few times its size of memory.
    static constexpr long long MaxFileSize = 1024LL * 1024;

protected:
    friend class TIniFileWatch;
    struct Impl;
    std::unique_ptr<Impl> FImpl;
    bool FModified = false;
    void LoadValues();
};

// What the program knows of its settings file from the start that reads it
// to the close that writes it back: what the start read there (or that it
// refused the file), moved on by every write the program itself makes while
// the file still holds what the program last read or wrote. While the watch
// lives, every ini object of the program that reads the file notes a file
// changed by another hand (a person with an editor, another program), and
// a file the start refused is not written at all (every write raises).
class TIniFileWatch {
public:
    // From the file as AsRead (the start's reading) found it.
    explicit TIniFileWatch(const TMemIniFile& AsRead);
    ~TIniFileWatch();
    TIniFileWatch(const TIniFileWatch&) = delete;
    TIniFileWatch& operator=(const TIniFileWatch&) = delete;
    // A reading has found the file holding something else than the program
    // last read or wrote there: another hand has changed it since (a file
    // that is gone counts as no change; it has nothing to lose).
    bool ChangedElsewhere() const;
    bool RefusedAtStart() const;

private:
    String FFileName;
};

// Like the Windows profile API: every write reaches the file at once.
class TIniFile : public TMemIniFile {
public:
    explicit TIniFile(const String& fileName);
    ~TIniFile() override;
    void WriteString(const String& section, const String& ident, const String& value) override;
    void EraseSection(const String& section) override;
    void DeleteKey(const String& section, const String& ident) override;
};
