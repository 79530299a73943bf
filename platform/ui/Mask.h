#pragma once
// The masked edit and its mask engine.
//
// A mask is "mask;save-literals;blank-char", e.g. "!99/99/9999;1; ". The
// mask characters: 0 digit, 9 optional digit, # optional digit or sign,
// L letter, l optional letter, A letter or digit, a optional letter or digit,
// C any character, c optional any character; > upper case and < lower case
// for what follows (<> neither); \ takes the next character as a literal;
// : and / are the time and date separators of the format settings; _ is a
// blank literal; ! puts the optional characters of Text at the front.
// Every other character is a literal. Save-literals "0" keeps the literals
// out of Text; the blank character (default '_') stands for an empty place.

#include "platform/core/SysUtils.h"
#include "platform/ui/StdCtrls.h"

#include <vector>

// The error of a value that does not fill its mask.
class EDBEditError : public Exception {
public:
    using Exception::Exception;
};

// The library's text of that error.
extern const char* const SMaskEditErr;

struct TMaskPosition {
    QChar Kind;            // a mask character (0 9 # L l A a C c), or 0 for a literal
    QChar Literal;         // the literal shown at this place
    int Case = 0;          // 0 as typed, 1 upper, 2 lower
    bool IsLiteral() const { return Kind.isNull(); }
    bool Required() const;
    bool Accepts(QChar c) const;
};

struct TEditMaskInfo {
    std::vector<TMaskPosition> Positions;
    bool SaveLiterals = true;
    QChar Blank = QChar('_');
    bool LeadingBlanks = false;  // '!'
    bool Empty() const { return Positions.empty(); }
    int Length() const { return int(Positions.size()); }
    // The edit text of an empty value.
    String BlankText() const;
    // Edit text (literals and blanks) from a value of Text's form.
    String TextToEditText(const String& Value) const;
    // Text (with or without literals) from an edit text.
    String EditTextToText(const String& EditText) const;
    // The first required place left blank, or -1.
    int FirstMissing(const String& EditText) const;
};

TEditMaskInfo ParseEditMask(const String& Mask);
// The text a value takes in the mask (the masked edit's Text of it).
String FormatMaskText(const String& EditMask, const String& Value);

class TCustomMaskEdit : public TCustomEdit {
public:
    explicit TCustomMaskEdit(TComponent* AOwner);
    const String& EditMask() const { return FEditMask; }
    void SetEditMask(const String& v);
    bool IsMasked() const { return !FMask.Empty(); }
    // The text with literals and blank characters, as shown.
    String EditText() const;
    void SetEditText(const String& v);
    // Raises EDBEditError when the edit was changed and a required place
    // is blank (the caret goes there first).
    virtual void ValidateEdit();
    // Restores the text the edit had when it got the focus.
    virtual void Reset();
    const TEditMaskInfo& MaskInfo() const { return FMask; }
protected:
    String GetText() const override;
    // May the text change now? (Data-aware edits ask their field.)
    virtual bool EditCanModify() { return true; }
    virtual void ValidateError();
    // Puts the caret at a place, past literals.
    void SetCursor(int Pos);
    void DefaultHandler(TMessage& Message) override;
    void WMSetText(TMessage& Message) override;
    void CMEnter(TMessage& Message) override;
    void CMWantSpecialKey(TWMKey& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool MaskKeyDown(Word Key, TShiftState Shift);
    void MaskChar(WideChar Ch);
    // Types characters from the caret on (a paste types its text).
    void MaskType(const String& Chars);
    bool ClearSelectedPlaces();
    template <typename F>
    void MaskEdit(F&& f);
    String FEditMask;
    TEditMaskInfo FMask;
    String FOldValue;
    bool FReEnter = false;  // the focus comes back after a failed check
};

class TMaskEdit : public TCustomMaskEdit {
public:
    using TCustomMaskEdit::TCustomMaskEdit;
};
