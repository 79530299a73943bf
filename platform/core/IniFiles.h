#pragma once
// Ini files with Windows profile semantics: sections and keys compared
// without regard to case, order kept, values as plain text (no escaping, no
// lists), surrounding quotes stripped on read. UTF-8 (a file that is not
// valid UTF-8 is read as Windows-1251 and rewritten as UTF-8). Comments and
// lines that are not understood stay in place when the file is rewritten;
// only changed keys are rewritten. Changes are written whole through a
// temporary file and a rename, so a crash never leaves half a file; a write
// that fails raises EIniFileException and leaves the file as it was.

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

protected:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
    bool FModified = false;
    void LoadValues();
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
