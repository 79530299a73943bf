// Copy, paste, cut, delete, export and import of a grid's selection, and
// the edit actions that reach them.

#include "tests/grid/GridFixture.h"
#include "tests/grid/GridMenuWatch.h"

#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxSelection.h"
#include "gridext/DBGridLxImpExp.h"
#include "gridext/DBGridLxImpExpGrid.h"
#include "gridcore/DbUtilsLx.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Menus.h"

#include <QClipboard>
#include <QImage>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QMimeData>
#include <cctype>
#include <cstring>

namespace {


QByteArray Utf16(const String& Text) {
    return QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
}
QByteArray I32(std::int32_t v) {
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
}
QByteArray Dbl(double v) {
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}
QByteArray Wide(const String& t) { return QByteArray(1, 7) + I32(t.size() * 2) + Utf16(t); }
QByteArray Int(int v) { return QByteArray(1, 3) + I32(v); }
QByteArray Float(double v) { return QByteArray(1, 4) + Dbl(v); }

struct TRow {
    Variant Id, Name, Val;
};

const String kQuoted = QStringLiteral("Иванов \"мл.\"");

// The plain text of an RTF document: control words dropped, \'hh of the
// code page and \uN decoded (its '?' fallback skipped), \tab and \line as
// TAB and LF, escaped symbols kept; the group depth must never go below zero and end at zero.
// Returns false on a malformed document.
bool RtfText(const QByteArray& Rtf, String& Text) {
    int depth = 0;
    bool skipFallback = false;
    for (qsizetype i = 0; i < Rtf.size(); ++i) {
        const char c = Rtf[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth < 0) return false;
        } else if (c == '\\') {
            if (++i >= Rtf.size()) return false;
            const char n = Rtf[i];
            if (n == '\\' || n == '{' || n == '}') {
                Text += QChar(n);
                continue;
            }
            if (n == '\'') {
                // A byte of the code page the head names.
                bool ok = false;
                const int byte = Rtf.mid(i + 1, 2).toInt(&ok, 16);
                if (!ok || !Rtf.startsWith("{\\rtf0\\ansi\\ansicpg1251")) return false;
                Text += AnsiToString(QByteArray(1, static_cast<char>(byte)));
                i += 2;
                continue;
            }
            if (!std::isalpha(static_cast<unsigned char>(n))) return false;
            qsizetype j = i;
            while (j < Rtf.size() && std::isalpha(static_cast<unsigned char>(Rtf[j]))) ++j;
            const QByteArray word = Rtf.mid(i, j - i);
            qsizetype k = j;
            if (k < Rtf.size() && (Rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(Rtf[k])))) ++k;
            while (k < Rtf.size() && std::isdigit(static_cast<unsigned char>(Rtf[k]))) ++k;
            const QByteArray num = Rtf.mid(j, k - j);
            if (k < Rtf.size() && Rtf[k] == ' ') ++k;
            i = k - 1;
            if (word == "u") {
                int v = num.toInt();
                if (v < 0) v += 65536;
                Text += QChar(char16_t(v));
                skipFallback = true;
            } else if (word == "tab") {
                Text += QChar('\t');
            } else if (word == "line") {
                Text += QChar('\n');
            } else if (word == "cell") {
                Text += QChar('|');
            }
        } else if (c == '\r' || c == '\n') {
            continue;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            return false;  // a document in plain ASCII
        } else if (skipFallback) {
            skipFallback = false;
        } else {
            Text += QChar(c);
        }
    }
    return depth == 0;
}

class TGridClipTest : public TGridTest {
protected:
    void SetUp() override { Clipboard()->Clear(); }
    static TMemDataSet* NewData(const std::vector<TRow>& Rows) {
        auto* d = new TMemDataSet(nullptr);
        d->FieldDefs()->Add("id", ftInteger);
        d->FieldDefs()->Add("name", ftWideString, 40);
        d->FieldDefs()->Add("val", ftFloat);
        d->Open();
        for (const TRow& r : Rows) {
            d->Append();
            d->FieldByName("id")->SetValue(r.Id);
            d->FieldByName("name")->SetValue(r.Name);
            d->FieldByName("val")->SetValue(r.Val);
            d->Post();
        }
        d->First();
        return d;
    }
    static void Columns(TCustomDBGridLx* G, const std::vector<const char*>& Captions) {
        const char* fields[] = {"id", "name", "val"};
        G->Columns()->BeginUpdate();
        G->Columns()->Clear();
        for (std::size_t i = 0; i < Captions.size(); ++i) {
            TColumnLx* c = G->Columns()->Add();
            c->SetFieldName(fields[i]);
            c->Title()->SetCaption(String::fromUtf8(Captions[i]));
        }
        G->Columns()->EndUpdate();
    }
    // Three records with quotes, a TAB, a line break, Cyrillic and a null;
    // two-level titles; one footer row: a count and a sum.
    void MakeSample(const char* ThirdCaption = "Значение") {
        Data = NewData({{1, kQuoted, 1.5}, {2, "a\tb", 3.0}, {3, "x\r\ny", Variant::Null()}});
        MakeGrid(500, 200);
        Columns(Grid, {"Запись|Номер", "Запись|Имя", ThirdCaption});
        Grid->SetUseMultiTitle(true);
        Grid->SetFooterRowCount(1);
        Grid->Columns()->GetColumn(0)->Footer()->SetValueType(fvtCount);
        Grid->Columns()->GetColumn(2)->Footer()->SetValueType(fvtSum);
    }
    // A second grid on the same form over its own records.
    void MakeTarget(const std::vector<TRow>& Rows) {
        Data2 = NewData(Rows);
        Source2 = new TDataSource(Form);
        Source2->SetDataSet(Data2);
        Grid2 = new TTestDBGrid(Form);
        Grid2->SetParent(Form);
        Grid2->SetBounds(0, 210, 400, 150);
        Grid2->SetDataSource(Source2);
        Columns(Grid2, {"Номер", "Имя", "Значение"});
        TestHooks::ProcessEvents();
    }
    // A grid of three plain columns over the rows.
    void MakeSmall(const std::vector<TRow>& Rows) {
        Data = NewData(Rows);
        MakeGrid();
        Columns(Grid, {"Номер", "Имя", "Значение"});
    }
    // Everything made, gone, for the next case of a table.
    void Drop() {
        delete Form;
        Form = nullptr;
        delete Data2;
        Data2 = nullptr;
        delete Data;
        Data = nullptr;
    }
    void TearDown() override {
        Drop();
        TGridTest::TearDown();
    }
    static QByteArray Export(TGridExportKindLx Kind, TCustomDBGridLx* G, bool All) {
        TMemoryStream m;
        ExportGridAs(Kind, G, &m, All);
        return m.ToByteArray();
    }
    static String Rows(TDataSet* D) {
        String s;
        const TBookmark keep = D->Bookmark();
        for (D->First(); !D->Eof(); D->Next()) {
            if (!s.isEmpty()) s += QStringLiteral(" / ");
            TField* v = D->FieldByName("val");
            s += D->FieldByName("id")->AsString() + "," + D->FieldByName("name")->AsString() + "," +
                 (v->IsNull() ? String() : String::number(v->AsFloat()));
        }
        D->GotoBookmark(keep);
        return s;
    }
    void SelectRect(TCustomDBGridLx* G, TDataSet* D, int Col1, int Rec1, int Col2, int Rec2) {
        D->First();
        D->MoveBy(Rec1);
        const TBookmark a = D->Bookmark();
        D->First();
        D->MoveBy(Rec2);
        const TBookmark b = D->Bookmark();
        G->Selection()->Rect()->Select(Col1, a, false);
        G->Selection()->Rect()->Select(Col2, b, true);
        D->First();
    }
    // The grid focused on the field's column, with the one edit action.
    void FocusColumn(const char* Field, TDBGridLxEditAction Action) {
        Grid->SetEditActions(TDBGridLxEditActions{Action});
        Grid->SetSelectedIndex(Grid->FindFieldColumn(Field)->Index());
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    // The head of "VCLDBIF" data of visible columns without names.
    static QByteArray VcldbifHead(int Columns) {
        QByteArray head = QByteArray("VCLDBIF\x01", 8) + I32(Columns);
        for (int i = 0; i < Columns; ++i) head += QByteArray("\x01\x00", 2);
        return head;
    }
    void Import(TGridImportKindLx Kind, const QByteArray& Bytes, TCustomDBGridLx* G, bool All = false) {
        TMemoryStream m;
        m.WriteBuffer(Bytes.constData(), Bytes.size());
        m.SetPosition(0);
        ImportGridAs(Kind, G, &m, All);
    }
    TRussianProfile Profile;
    TMemDataSet* Data2 = nullptr;
    TDataSource* Source2 = nullptr;
    TTestDBGrid* Grid2 = nullptr;
};

// ---------------------------------------------------------------- export bytes

TEST_F(TGridClipTest, EveryFormatWritesTheWholeGridByteForByte) {
    MakeSample();
    const String text = QStringLiteral(
        "Запись|Номер\tЗапись|Имя\tЗначение\r\n"
        "1\tИванов \"мл.\"\t1,5\r\n"
        "2\ta\tb\t3\r\n"
        "3\tx\r\ny\t\r\n"
        "3\t\t4,5");
    const String csv = QStringLiteral(
        "\"Запись|Номер\";\"Запись|Имя\";\"Значение\"\r\n"
        "\"1\";\"Иванов \"\"мл.\"\"\";\"1,5\"\r\n"
        "\"2\";\"a\tb\";\"3\"\r\n"
        "\"3\";\"x\r\ny\";\"\"\r\n"
        "\"3\";\"\";\"4,5\"");
    const QByteArray vcldbif = QByteArray("VCLDBIF\x01", 8) + I32(3) + QByteArray("\x01\x00\x01\x00\x01\x00", 6) +
                               Int(1) + Wide(kQuoted) + Float(1.5) + Int(2) + Wide("a\tb") + Float(3) + Int(3) +
                               Wide("x\r\ny") + QByteArray(1, 2) + QByteArray(1, 0);
    const struct {
        TGridExportKindLx Kind;
        QByteArray Bytes;
    } cases[] = {
        {gekText, StringToAnsi(text)},
        {gekUnicodeText, Utf16(text)},
        {gekCSV, StringToAnsi(csv)},
        {gekVCLDBIF, vcldbif},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        EXPECT_EQ(Export(c.Kind, Grid, true).toHex(' ').toStdString(), c.Bytes.toHex(' ').toStdString());
    }
    // Exporting leaves the grid where it was.
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
}

TEST_F(TGridClipTest, RtfIsWellFormedAndKeepsEveryText) {
    MakeSample("Знач\\ение}");
    Data->Edit();
    Data->FieldByName("name")->SetAsString("{a\\b}");
    Data->Post();
    const QByteArray rtf = Export(gekRTF, Grid, true);
    ASSERT_TRUE(rtf.startsWith("{\\rtf"));
    String text;
    ASSERT_TRUE(RtfText(rtf, text)) << rtf.toStdString();
    // The two-level title: the upper band once over its two columns.
    EXPECT_EQ(text.count(QStringLiteral("Запись")), 1) << S(text);
    for (const String& t : {QStringLiteral("Номер|"), QStringLiteral("Имя|"), QStringLiteral("Знач\\ение}|"),
                            QStringLiteral("{a\\b}|"), QStringLiteral("a\tb|"), QStringLiteral("x\ny|"),
                            QStringLiteral("3|"), QStringLiteral("4,5|")})
        EXPECT_TRUE(text.contains(t)) << S(t) << " in " << S(text);
}

TEST_F(TGridClipTest, RtfWidthsFollowThePixelsPerInchOfTheGridsCanvas) {
    MakeSmall({{1, "a", 1.0}});
    Grid->Columns()->GetColumn(0)->SetWidth(96);
    Grid->Columns()->GetColumn(1)->SetWidth(48);
    Grid->Columns()->GetColumn(2)->SetWidth(30);
    // The right edges of the first row's cells.
    const auto edges = [this] {
        const QByteArray rtf = Export(gekRTF, Grid, true);
        const qsizetype end = rtf.indexOf("{\\trrh0");
        std::string out;
        for (qsizetype at = rtf.indexOf("\\cellx"); at >= 0 && at < end; at = rtf.indexOf("\\cellx", at + 1)) {
            qsizetype e = at + 6;
            while (e < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[e]))) ++e;
            out += rtf.mid(at + 6, e - at - 6).toStdString() + " ";
        }
        return out;
    };
    // 96 px at 96 pixels per inch is an inch: 1440 twips.
    EXPECT_EQ(edges(), "1440 2160 2610 ");
    // The same columns drawn on a canvas of 192 pixels per inch.
    QImage dense(8, 8, QImage::Format_ARGB32_Premultiplied);
    dense.setDotsPerMeterX(qRound(192 / 0.0254));
    dense.setDotsPerMeterY(qRound(192 / 0.0254));
    Grid->Canvas()->Attach(&dense);
    const std::string atDense = edges();
    Grid->Canvas()->Detach();
    EXPECT_EQ(atDense, "720 1080 1305 ");
}

TEST_F(TGridClipTest, SumFootersAreWrittenByTheFieldsTypeAndDisplayFormat) {
    Data = new TMemDataSet(nullptr);
    const struct {
        const char* Name;
        TFieldType Type;
        double A, B;
    } fields[] = {{"i", ftInteger, 2, 3},  {"ifmt", ftInteger, 2, 3}, {"f", ftFloat, 1.25, 2.5},
                  {"fcur", ftFloat, 1.25, 2.5}, {"l", ftLargeint, 2, 3},  {"b", ftBCD, 1.5, 2.25}};
    for (const auto& f : fields) Data->FieldDefs()->Add(f.Name, f.Type);
    Data->Open();
    for (int r = 0; r < 2; ++r) {
        Data->Append();
        for (const auto& f : fields) Data->FieldByName(f.Name)->SetAsFloat(r == 0 ? f.A : f.B);
        Data->Post();
    }
    Data->First();
    Data->FieldByName("ifmt")->SetDisplayFormat("0.0");
    static_cast<TFloatField*>(Data->FieldByName("fcur"))->SetCurrency(true);
    MakeGrid(600, 200);
    Grid->SetOptions(Grid->Options() - dgTitles);
    Grid->SetFooterRowCount(1);
    for (int i = 0; i < Grid->Columns()->Count(); ++i) Grid->Columns()->GetColumn(i)->Footer()->SetValueType(fvtSum);
    // The footer's own format is the grid's look, not the exported value's.
    Grid->Columns()->GetColumn(0)->Footer()->SetDisplayFormat("0.00");
    const QByteArray bytes = Export(gekUnicodeText, Grid, true);
    const String text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    const String footer = text.mid(text.lastIndexOf(QStringLiteral("\r\n")) + 2);
    // Integer, integer in its format, float, float as money, large integer
    // (no sum text), BCD.
    EXPECT_EQ(S(footer), "5\t5,0\t3,75\t3,75 ₽\t\t3,75");
}

// A number goes out in its edit format in the tab-separated texts when the
// centre prefers that; CSV keeps what the cell shows.
TEST_F(TGridClipTest, NumbersGoOutInTheirEditFormatWhenTheCentrePrefersIt) {
    Data = new TMemDataSet(nullptr);
    Data->FieldDefs()->Add("v", ftFloat);
    Data->Open();
    Data->Append();
    Data->FieldByName("v")->SetAsFloat(1234.5);
    Data->Post();
    Data->First();
    static_cast<TFloatField*>(Data->FieldByName("v"))->SetDisplayFormat("#,##0.00");
    static_cast<TFloatField*>(Data->FieldByName("v"))->SetEditFormat("0.0");
    MakeGrid(300, 150);
    Grid->SetOptions(Grid->Options() - dgTitles);
    TColumnLx* c = Grid->Columns()->GetColumn(0);
    const String shown = c->DisplayText(), edit = c->EditText();
    ASSERT_NE(shown, edit);
    TDBGridLxCenter* centre = Grid->Center();
    struct TRestore {
        TDBGridLxCenter* C;
        ~TRestore() { C->SetPreferEditFormatForNumberFields(false); }
    } restore{centre};
    EXPECT_EQ(Export(gekUnicodeText, Grid, true), Utf16(shown));
    centre->SetPreferEditFormatForNumberFields(true);
    EXPECT_EQ(Export(gekUnicodeText, Grid, true), Utf16(edit));
    EXPECT_EQ(Export(gekText, Grid, true), StringToAnsi(edit));
    EXPECT_EQ(Export(gekCSV, Grid, true), StringToAnsi("\"" + shown + "\""));
}

TEST_F(TGridClipTest, SelectionDecidesWhatIsWritten) {
    MakeSample();
    Grid->SetFooterRowCount(0);
    Grid->SetUseMultiTitle(false);
    // Nothing selected: the current cell alone, no title.
    Grid->SetSelectedIndex(1);
    Data->Next();
    EXPECT_EQ(Export(gekText, Grid, false), QByteArray("a\tb"));
    // A rectangle: its columns and records, with the title.
    SelectRect(Grid, Data, 0, 1, 2, 2);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    EXPECT_EQ(AnsiToString(Export(gekText, Grid, false)),
              QStringLiteral("Запись|Номер\tЗапись|Имя\tЗначение\r\n2\ta\tb\t3\r\n3\tx\r\ny\t"));
    // Whole columns.
    Grid->ClearSelection();
    Grid->Selection()->Columns()->Select(Grid->Columns()->GetColumn(0), false);
    Grid->Selection()->Columns()->Select(Grid->Columns()->GetColumn(2), true);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstColumns);
    Grid->SetOptions(Grid->Options() - dgTitles);
    EXPECT_EQ(Export(gekCSV, Grid, false), QByteArray("\"1\";\"1,5\"\r\n\"2\";\"3\"\r\n\"3\";\"\""));
}

TEST_F(TGridClipTest, NothingToWriteWritesNoByteInAnyFormat) {
    Data = NewData({});
    MakeGrid();
    for (TGridExportKindLx k : {gekText, gekUnicodeText, gekCSV, gekVCLDBIF})
        EXPECT_TRUE(Export(k, Grid, false).isEmpty()) << int(k);
    // RTF: a document all the same, its head and nothing in it.
    const QByteArray emptyDocument =
        "{\\rtf0\\ansi\\ansicpg1251\r\n{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
        "\\red192\\green192\\blue192;}\r\n{\\fonttbl}\r\n}";
    EXPECT_EQ(Export(gekRTF, Grid, false), emptyDocument);
}

// Ctrl+C on an empty grid replaces what the clipboard held: the empty
// texts with their terminators and the empty document, no typed entry. A
// paste of it then changes nothing and says nothing.
TEST_F(TGridClipTest, CopyOfNothingReplacesTheClipboard) {
    Data = NewData({});
    MakeGrid();
    Grid->SetEditActions(TDBGridLxEditActions{geaCopyLx, geaPasteLx});
    Clipboard()->SetAsText("keep");
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    TestHooks::PressKey('C', TShiftState{ssCtrl});
    const QByteArray emptyDocument =
        "{\\rtf0\\ansi\\ansicpg1251\r\n{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
        "\\red192\\green192\\blue192;}\r\n{\\fonttbl}\r\n}";
    EXPECT_EQ(Clipboard()->GetBuffer(CF_TEXT), QByteArray(1, '\0'));
    EXPECT_EQ(Clipboard()->GetBuffer(CF_UNICODETEXT), QByteArray(2, '\0'));
    EXPECT_EQ(Clipboard()->GetBuffer(ClipboardFormatCsv()), QByteArray(1, '\0'));
    EXPECT_EQ(Clipboard()->GetBuffer(ClipboardFormatRtf()), emptyDocument + QByteArray(1, '\0'));
    EXPECT_FALSE(Clipboard()->HasFormat(ClipboardFormatVCLDBIF()));
    EXPECT_EQ(S(Clipboard()->AsText()), "");
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("text/rtf"), emptyDocument);

    MakeTarget({{10, "p", 1.0}});
    Grid2->SetEditActions(TDBGridLxEditActions{geaPasteLx});
    Grid2->SetFocus();
    TestHooks::ProcessEvents();
    TestHooks::TMessageBoxRecorder boxes;
    TestHooks::PressKey('V', TShiftState{ssCtrl});
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(S(Rows(Data2)), "10,p,1");
}

TEST_F(TGridClipTest, ExportToFileAndImportFromFileUseTheSameBytes) {
    MakeSample();
    QTemporaryDir dir;
    const String file = dir.filePath("grid.txt");
    ExportGridToFile(gekUnicodeText, Grid, file, true);
    TMemoryStream m;
    m.LoadFromFile(file);
    EXPECT_EQ(m.ToByteArray(), Export(gekUnicodeText, Grid, true));
    // The typed values, TABs and line breaks inside cells included, into
    // an empty grid: every record appended.
    ExportGridToFile(gekVCLDBIF, Grid, file, true);
    MakeTarget({});
    ImportGridFromFile(gikVCLDBIF, Grid2, file, false);
    EXPECT_EQ(S(Rows(Data2)), S(Rows(Data)));
}

// ---------------------------------------------------------------- import

struct TTextImportCase {
    const char* Name;
    const char* Input;  // UTF-8; "\\0" stands for a 0 character
    const char* Rows;   // the target's records afterwards
};

TEST_F(TGridClipTest, TextImportWritesWhatItReadsFromTheCurrentCellDown) {
    const TTextImportCase cases[] = {
        {"overwrite", "7\tA\t1,25\r\n8\tB\t2", "7,A,1.25 / 8,B,2"},
        {"rows beyond the records are appended", "7\tA\t1\r\n8\tB\t2\r\n9\tC\t3\r\n", "7,A,1 / 8,B,2 / 9,C,3"},
        {"surplus cells dropped", "7\tA\t1\tmore\tmore", "7,A,1 / 2,b,20"},
        {"missing cells keep their values", "7", "7,a,10 / 2,b,20"},
        {"empty cells", "\t\t5\r\n8", ",,5 / 8,b,20"},
        {"quotes are plain characters", "7\t\"A\t1", "7,\"A,1 / 2,b,20"},
        {"a 0 character ends the input", "7\tA\\0\r\n8\tB", "7,A,10 / 2,b,20"},
        {"Cyrillic", "7\tЖурнал", "7,Журнал,10 / 2,b,20"},
        {"a text keeps its blanks, a number stands without", " 7 \t  A  \t 1,5 ", "7,  A  ,1.5 / 2,b,20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeSmall({{1, "a", 10.0}, {2, "b", 20.0}});
        QByteArray in = QByteArray(c.Input).replace("\\0", QByteArray(1, '\0'));
        Import(gikUnicodeText, Utf16(String::fromUtf8(in)), Grid);
        EXPECT_EQ(Data->State(), dsBrowse);
        EXPECT_EQ(S(Rows(Data)), c.Rows);
        Drop();
    }
}

// The selection decides which cells the rows go into: the selected
// records in their order, the rectangle's cells from its top row, whole
// columns from the first record, every visible column; rows beyond what
// is walked are dropped, walked records beyond the rows stay. Only a paste
// on the current cell goes on into new records, and only when the grid
// may append. The grid stands where it stood.
TEST_F(TGridClipTest, TextImportGoesIntoTheSelection) {
    const char* input = "5\tp\t1\r\n6\tq\t2\r\n7\tr\t3\r\n8\ts\t4\r\n9\tt\t5";
    const auto row = [this](int Record) {
        Data->First();
        Data->MoveBy(Record);
    };
    const struct {
        const char* Name;
        std::function<void()> Select;
        const char* Input;
        const char* Rows;
        bool All = false;  // the whole-grid flag
        int Here = 0;      // the record the grid stands on after (1-based); 0: where it stood
    } cases[] = {
        {"records", [&] {
             for (int r : {3, 1}) {
                 row(r);
                 Grid->SelectedRows()->SetCurrentRowSelected(true);
             }
         }, input, "1,a,10 / 5,p,1 / 3,c,30 / 6,q,2"},
        {"a rectangle", [&] { SelectRect(Grid, Data, 1, 1, 2, 2); }, "p\t1\tzz\r\nq\r\nr\t3",
         "1,a,10 / 2,p,1 / 3,q,30 / 4,d,40"},
        {"a rectangle of the middle column", [&] { SelectRect(Grid, Data, 1, 0, 1, 3); }, "p\t1\r\nq",
         "1,p,10 / 2,q,20 / 3,c,30 / 4,d,40"},
        {"columns", [&] {
             Grid->Selection()->Columns()->Select(Grid->Columns()->GetColumn(0), false);
             Grid->Selection()->Columns()->Select(Grid->Columns()->GetColumn(1), true);
         }, input, "5,p,10 / 6,q,20 / 7,r,30 / 8,s,40"},
        {"all", [&] { Grid->SelectAll(); }, "5\tp\t1\r\n6", "5,p,1 / 6,b,20 / 3,c,30 / 4,d,40"},
        {"the current cell, the grid may not append", [&] {
             Grid->SetAllowedOperations(Grid->AllowedOperations() - alopAppendLx);
             Grid->SetSelectedIndex(1);
             row(2);
         }, "p\t1\r\nq\t2\r\nr\t3", "1,a,10 / 2,b,20 / 3,p,1 / 4,q,2"},
        // The whole grid: the selection goes, the rows go in from the first
        // record's first visible column, and the grid stands on the first.
        {"the whole grid", [&] {
             SelectRect(Grid, Data, 2, 2, 2, 3);
             Grid->Columns()->GetColumn(0)->SetVisible(false);
             row(3);
         }, "p\t1\r\nq\t2", "1,p,1 / 2,q,2 / 3,c,30 / 4,d,40", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeSmall({{1, "a", 10.0}, {2, "b", 20.0}, {3, "c", 30.0}, {4, "d", 40.0}});
        Grid->SetOptions(Grid->Options() + dgMultiSelect);
        c.Select();
        const int here = c.Here ? c.Here : Data->RecNo();
        Import(gikText, c.Input, Grid, c.All);
        EXPECT_EQ(Data->State(), dsBrowse);
        EXPECT_EQ(S(Rows(Data)), c.Rows);
        EXPECT_EQ(Data->RecNo(), here);
        if (c.All) {
            EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
            EXPECT_EQ(Grid->SelectedIndex(), 1);
        }
        Drop();
    }
}

// A lookup column takes the key of the first lookup record whose text
// starts with the cell's (case aside), and stays when there is none; a
// column of a key list takes the key of the cell's item, and is cleared
// when the item is not in the list; a read-only column stays as it is.
TEST_F(TGridClipTest, TextImportTakesLookupsAndKeyListsByTheirTexts) {
    TMemDataSet units(nullptr);
    units.FieldDefs()->Add("x", ftInteger);
    units.FieldDefs()->Add("title", ftWideString, 20);
    units.Open();
    for (const auto& [x, title] : {std::pair{1, "Ом"}, {2, "кОм"}, {3, "МОм"}}) {
        units.Append();
        units.FieldByName("x")->SetAsInteger(x);
        units.FieldByName("title")->SetAsString(String::fromUtf8(title));
        units.Post();
    }
    Data = new TMemDataSet(nullptr);
    Data->FieldDefs()->Add("a", ftInteger);
    Data->FieldDefs()->Add("kind", ftInteger);
    Data->FieldDefs()->Add("ro", ftInteger);
    AddUnitLookup(Data, &units, "a", "x", "title");
    Data->Open();
    for (int i = 0; i < 3; ++i) {
        Data->Append();
        Data->FieldByName("a")->SetAsInteger(1);
        Data->FieldByName("kind")->SetAsInteger(5);
        Data->FieldByName("ro")->SetAsInteger(7);
        Data->Post();
    }
    Data->FieldByName("ro")->SetReadOnly(true);
    Data->First();
    MakeGrid();
    Grid->Columns()->BeginUpdate();
    Grid->Columns()->Clear();
    for (const char* f : {"unit", "kind", "ro"}) Grid->Columns()->Add()->SetFieldName(f);
    TColumnLx* kind = Grid->Columns()->GetColumn(1);
    kind->PickList()->Add(QStringLiteral("Катушка"));
    kind->PickList()->Add(QStringLiteral("Магазин"));
    kind->KeyList()->Add("1");
    kind->KeyList()->Add("2");
    Grid->Columns()->EndUpdate();
    ASSERT_EQ(kind->GetColumnType(), ctKeyPickList);
    TestHooks::TMessageBoxRecorder boxes;
    Import(gikUnicodeText, Utf16(QStringLiteral("кОМ\tМагазин\t9\r\nм\tнет\r\nzz\tКатушка")), Grid);
    EXPECT_EQ(boxes.Count(), 0);
    String rows;
    for (Data->First(); !Data->Eof(); Data->Next())
        rows += Data->FieldByName("a")->AsString() + "," + Data->FieldByName("kind")->AsString() + "," +
                Data->FieldByName("ro")->AsString() + ";";
    EXPECT_EQ(S(rows), "2,2,7;3,,7;1,1,7;");
}

TEST_F(TGridClipTest, ValuesThatDoNotConvertAreReportedAndTheRestIsWritten) {
    struct {
        TModalResult Answer;
        int Boxes;
        const char* Rows;
        bool Aborted;
    } cases[] = {
        {mrYes, 3, "1,A,10 / 2,B,20 / 5,C,30", false},  // each refusal asked, skipped; "zz" makes no record
        {mrAll, 1, "1,A,10 / 2,B,20 / 5,C,30", false},  // asked once
        {mrNo, 1, "1,a,10 / 2,b,20", true},             // stopped at once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        MakeSmall({{1, "a", 10.0}, {2, "b", 20.0}});
        TestHooks::TMessageBoxRecorder boxes;
        boxes.DefaultAnswer = c.Answer;
        const QByteArray in = StringToAnsi(QStringLiteral("x\tA\r\n1.5\tB\r\n5\tC\t30\r\nzz"));
        bool aborted = false;
        try {
            Import(gikText, in, Grid);
        } catch (EAbort&) {
            aborted = true;
        }
        EXPECT_EQ(aborted, c.Aborted);
        ASSERT_EQ(boxes.Count(), c.Boxes);
        // Russian only, the value and the field in «».
        EXPECT_EQ(S(boxes.Boxes[0].Text), "Ошибка при вставке значения:\nЗначение «x» не подходит для поля «id»\n\n"
                                          "Игнорировать ошибку?");
        EXPECT_TRUE(boxes.Last().Text.startsWith(QStringLiteral("Ошибка при вставке значения:\n"))) << S(boxes.Last().Text);
        EXPECT_TRUE(boxes.Last().Text.endsWith(QStringLiteral("\n\nИгнорировать ошибку?")));
        EXPECT_EQ(Data->State(), dsBrowse);
        EXPECT_EQ(S(Rows(Data)), c.Rows);
        Drop();
    }
}

// A record the data set will not put into edit mode ends the import with
// the data set's own message: only a value a field refuses is asked about.
// What was written before stays.
TEST_F(TGridClipTest, ARecordThatCannotBeEditedEndsTheImport) {
    const struct {
        TGridImportKindLx Kind;
        QByteArray Bytes;
    } cases[] = {
        {gikText, "7\tA\r\n8\tB\r\n9\tC"},
        {gikVCLDBIF, VcldbifHead(2) + Int(7) + Wide("A") + Int(8) + Wide("B") + Int(9) + Wide("C") + QByteArray(1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        MakeSmall({{1, "a", 10.0}, {2, "b", 20.0}, {3, "c", 30.0}});
        Data->BeforeEdit = [](TDataSet* D) {
            if (D->FieldByName("id")->AsInteger() == 2) throw Exception(QStringLiteral("Запись занята"));
        };
        TestHooks::TMessageBoxRecorder boxes;
        boxes.DefaultAnswer = mrYes;
        String message;
        try {
            Import(c.Kind, c.Bytes, Grid);
        } catch (Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(boxes.Count(), 0) << S(boxes.Last().Text);
        EXPECT_EQ(S(message), "Запись занята");
        EXPECT_EQ(Data->State(), dsBrowse);
        EXPECT_EQ(S(Rows(Data)), "7,A,10 / 2,b,20 / 3,c,30");
        EXPECT_EQ(Data->RecNo(), 1);
        Drop();
    }
}

TEST_F(TGridClipTest, TenMegabytesOfTextEndInOneReportedValue) {
    MakeSmall({{1, "a", 10.0}});
    TestHooks::TMessageBoxRecorder boxes;
    boxes.DefaultAnswer = mrYes;
    Import(gikText, QByteArray(10 << 20, '7') + "\tZ", Grid);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_LT(boxes.Last().Text.size(), 400);
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_EQ(S(Rows(Data)), "1,Z,10");
}

TEST_F(TGridClipTest, DamagedInputIsRefusedAndLeavesTheDataBrowsing) {
    const QByteArray head = QByteArray("VCLDBIF\x01", 8) + I32(2) + QByteArray("\x01\x00\x01\x00", 4);
    const struct {
        const char* Name;
        TGridImportKindLx Kind;
        QByteArray Bytes;
        const char* Message;
        const char* Rows;
    } cases[] = {
        {"empty", gikVCLDBIF, QByteArray(), "TDBGridLxImportAsVCLDBIF.ReadPrefix: Неверный формат VCLDBIF", "1,a,10 / 2,b,20"},
        {"negative length", gikVCLDBIF, head + Int(7) + QByteArray(1, 5) + I32(-1), "TDBGridLxImportAsVCLDBIF.ReadPrefix: Неверный формат VCLDBIF", "1,a,10 / 2,b,20"},
        {"length beyond the input", gikVCLDBIF, head + Int(7) + QByteArray(1, 7) + I32(1 << 30) + "ab", "TDBGridLxImportAsVCLDBIF.ReadPrefix: Неверный формат VCLDBIF", "1,a,10 / 2,b,20"},
        {"odd wide length", gikVCLDBIF, head + Int(7) + QByteArray(1, 7) + I32(3) + "abc" + QByteArray(1, 0), "TDBGridLxImportAsVCLDBIF.ReadPrefix: Неверный формат VCLDBIF", "1,a,10 / 2,b,20"},
        {"CR without LF", gikText, "7\tA\r\n8\rX", "TDBGridLxImportAsText.CheckState: Неверный формат текста", "7,A,10 / 2,b,20"},
        {"CR at the end", gikUnicodeText, Utf16("7\tA\r\n8\r"), "TDBGridLxImportAsUnicodeText.CheckState: Неверный формат текста", "7,A,10 / 2,b,20"},
        {"CR in a text of LF rows", gikText, "7\tA\n8\rX", "TDBGridLxImportAsText.CheckState: Неверный формат текста", "7,A,10 / 2,b,20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeSmall({{1, "a", 10.0}, {2, "b", 20.0}});
        String message;
        try {
            Import(c.Kind, c.Bytes, Grid);
        } catch (Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(S(message), c.Message);
        EXPECT_EQ(Data->State(), dsBrowse);
        EXPECT_EQ(S(Rows(Data)), c.Rows);
        Drop();
    }
}

TEST_F(TGridClipTest, ALookupValueWithTooFewKeysEndsThePasteWithoutAQuestion) {
    // A lookup column over two key fields; the pasted value names one key.
    TMemDataSet units(nullptr);
    units.FieldDefs()->Add("x", ftInteger);
    units.FieldDefs()->Add("y", ftInteger);
    units.FieldDefs()->Add("title", ftWideString, 20);
    units.Open();
    Data = new TMemDataSet(nullptr);
    Data->FieldDefs()->Add("a", ftInteger);
    Data->FieldDefs()->Add("b", ftInteger);
    AddUnitLookup(Data, &units, "a;b", "x;y", "title");
    Data->Open();
    Data->Append();
    Data->FieldByName("a")->SetAsInteger(1);
    Data->FieldByName("b")->SetAsInteger(2);
    Data->Post();
    MakeGrid();
    FocusColumn("unit", geaPasteLx);
    const QByteArray bytes = VcldbifHead(1) + Wide("5") + QByteArray(1, 0);
    Clipboard()->SetBuffer(ClipboardFormatVCLDBIF(), bytes);
    TestHooks::TMessageBoxRecorder boxes;
    boxes.DefaultAnswer = mrYes;
    TestHooks::PressKey('V', TShiftState{ssCtrl});
    // No "ignore the error?" question: the import ends with the list error.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(S(boxes.Last().Text), "Значение «5» не подходит для поля «unit».");
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_EQ(Data->FieldByName("a")->AsInteger(), 5);  // the key it had
    EXPECT_EQ(Data->FieldByName("b")->AsInteger(), 2);
}

TEST_F(TGridClipTest, ABinaryFieldIsCopiedAsItsBytes) {
    const QByteArray blob("\x00\x01\xC0\xFF" "ab", 6);
    Data = new TMemDataSet(nullptr);
    Data->FieldDefs()->Add("id", ftInteger);
    Data->FieldDefs()->Add("raw", ftBlob);
    Data->Open();
    Data->Append();
    Data->FieldByName("id")->SetAsInteger(1);
    static_cast<TBlobField*>(Data->FieldByName("raw"))->SetAsBytes(blob);
    Data->Post();
    MakeGrid();
    FocusColumn("raw", geaCopyLx);
    TestHooks::PressKey('C', TShiftState{ssCtrl});
    const QByteArray copied = Clipboard()->GetBuffer(ClipboardFormatVCLDBIF());
    EXPECT_EQ(copied.toHex(' ').toStdString(),
              (VcldbifHead(1) + QByteArray(1, 6) + I32(6) + blob + QByteArray(1, 0)).toHex(' ').toStdString());
}

TEST_F(TGridClipTest, RoundTripsKeepTextAndValues) {
    MakeSmall({{1, QStringLiteral("Щука"), 0.1}, {2, "b", Variant::Null()}, {3, "c", -2.75}});
    Grid->SetOptions(Grid->Options() - dgTitles);
    MakeTarget({{0, "", 0.0}});
    Grid2->SetOptions(Grid2->Options() - dgTitles);
    for (TGridImportKindLx k : {gikText, gikUnicodeText, gikVCLDBIF}) {
        SCOPED_TRACE(int(k));
        const TGridExportKindLx e = k == gikText ? gekText : k == gikUnicodeText ? gekUnicodeText : gekVCLDBIF;
        const QByteArray bytes = Export(e, Grid, true);
        Data2->First();
        Import(k, bytes, Grid2, true);
        EXPECT_EQ(S(Rows(Data2)), S(Rows(Data)));
        EXPECT_EQ(Export(e, Grid2, true), bytes);
    }
}

// ---------------------------------------------------------------- clipboard

// Ctrl+C on one cell puts that cell in all five formats; the plain text
// is the cell's text and its 0 byte.
TEST_F(TGridClipTest, CopyOfOneCellPutsItInEveryFormat) {
    MakeSmall({{1, QStringLiteral("Щука"), 10.0}, {2, "b", 20.0}});
    FocusColumn("name", geaCopyLx);
    TestHooks::PressKey('C', TShiftState{ssCtrl});
    for (Word f : {CF_TEXT, CF_UNICODETEXT, ClipboardFormatCsv(), ClipboardFormatRtf(), ClipboardFormatVCLDBIF()})
        EXPECT_TRUE(Clipboard()->HasFormat(f)) << f;
    EXPECT_EQ(Clipboard()->GetBuffer(CF_TEXT), StringToAnsi(QStringLiteral("Щука")) + QByteArray(1, '\0'));
    EXPECT_EQ(Clipboard()->GetBuffer(ClipboardFormatCsv()), StringToAnsi(QStringLiteral("\"Щука\"")) + QByteArray(1, '\0'));
    EXPECT_EQ(Clipboard()->GetBuffer(ClipboardFormatVCLDBIF()),
              VcldbifHead(1) + Wide(QStringLiteral("Щука")) + QByteArray(1, '\0'));
}

// The grids' named formats are there from the start, in their order,
// before any format another part of the program registers later.
TEST_F(TGridClipTest, NamedFormatsAreRegisteredAtStart) {
    const Word later = RegisterClipboardFormat(QStringLiteral("Another program's format"));
    EXPECT_LT(ClipboardFormatVCLDBIF(), ClipboardFormatCsv());
    EXPECT_LT(ClipboardFormatCsv(), ClipboardFormatRtf());
    EXPECT_LT(ClipboardFormatRtf(), later);
}

TEST_F(TGridClipTest, CopyAndPasteBetweenTwoGridsThroughTheClipboard) {
    MakeSample();
    Grid->SetFooterRowCount(0);
    SelectRect(Grid, Data, 0, 0, 2, 1);
    Grid->CopyToClipboard();
    // Every format is there, and the desktop's types for other programs.
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(d);
    for (const char* f : {"text/plain", "text/csv", "text/rtf"}) EXPECT_TRUE(d->hasFormat(f)) << f;
    for (Word f : {CF_TEXT, CF_UNICODETEXT, ClipboardFormatCsv(), ClipboardFormatRtf(), ClipboardFormatVCLDBIF()})
        EXPECT_TRUE(Clipboard()->HasFormat(f)) << f;
    EXPECT_EQ(S(d->text()), S(QStringLiteral("Запись|Номер\tЗапись|Имя\tЗначение\r\n1\t") + kQuoted +
                              QStringLiteral("\t1,5\r\n2\ta\tb\t3")));
    EXPECT_TRUE(String::fromUtf8(d->data("text/csv")).startsWith(QStringLiteral("\"Запись|Номер\";")));
    EXPECT_EQ(Clipboard()->GetBuffer(CF_UNICODETEXT).right(2), QByteArray(2, '\0'));
    EXPECT_EQ(Clipboard()->GetBuffer(ClipboardFormatVCLDBIF()), Export(gekVCLDBIF, Grid, false));

    // The typed values go into the other grid from its current record on;
    // the third column's null and the TAB inside the name come through.
    MakeTarget({{10, "p", 1.0}, {11, "q", 2.0}, {12, "r", 3.0}});
    Grid2->SetEditActions(TDBGridLxEditActions{geaPasteLx});
    ASSERT_TRUE(Grid2->CheckPasteAction());
    Grid2->PasteFromClipboard();
    EXPECT_EQ(S(Rows(Data2)), S(QStringLiteral("1,") + kQuoted + QStringLiteral(",1.5 / 2,a\tb,3 / 12,r,3")));
    EXPECT_EQ(Data2->State(), dsBrowse);
}

TEST_F(TGridClipTest, PasteTakesTextOfOtherProgramsWithItsLineEnds) {
    MakeSmall({{1, "a", 10.0}});
    QGuiApplication::clipboard()->setText(QStringLiteral("5\tЯ\t2,5\n6\tЮ\t3\n"));
    ASSERT_TRUE(Grid->CheckPasteAction());
    Grid->PasteFromClipboard();
    EXPECT_EQ(S(Rows(Data)), "5,Я,2.5 / 6,Ю,3");
    // An empty typed entry is read, not passed over: Ctrl+V says it is no
    // "VCLDBIF" and changes nothing.
    Clipboard()->Open();
    Clipboard()->SetAsText("8");
    Clipboard()->SetBuffer(ClipboardFormatVCLDBIF(), QByteArray());
    Clipboard()->Close();
    Data->First();
    Grid->SetEditActions(TDBGridLxEditActions{geaPasteLx});
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    TestHooks::TMessageBoxRecorder boxes;
    TestHooks::PressKey('V', TShiftState{ssCtrl});
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(S(boxes.Last().Text), "TDBGridLxImportAsVCLDBIF.ReadPrefix: Неверный формат VCLDBIF.");
    EXPECT_EQ(S(Rows(Data)), "5,Я,2.5 / 6,Ю,3");
    EXPECT_EQ(Data->State(), dsBrowse);
}

// Text another program put on the clipboard, pasted with Ctrl+V: its rows
// at its own line ends, a byte-order mark before it no text; a text with
// CR LF keeps a lone LF in its cell. A CR that ends no row is refused with
// the tokenizer's format message.
TEST_F(TGridClipTest, CtrlVTakesTheRowsOfOtherProgramsTexts) {
    const String bom(QChar(0xFEFF));
    const struct {
        const char* Name;
        String Text;
        const char* Rows;
        const char* Box;
    } cases[] = {
        {"LF", QStringLiteral("5\tЯ\t2,5\n6\tЮ\t3\n"), "5,Я,2.5 / 6,Ю,3", nullptr},
        {"CR", QStringLiteral("5\tЯ\t2,5\r6\tЮ\t3\r"), "5,Я,2.5 / 6,Ю,3", nullptr},
        {"a byte-order mark", bom + QStringLiteral("5\tЯ\t2,5\n6\tЮ\t3"), "5,Я,2.5 / 6,Ю,3", nullptr},
        {"a lone LF in a text with CR LF", QStringLiteral("5\tЯ\t2,5\r\n6\tЮ\nЖ\t3"), "5,Я,2.5 / 6,Ю\nЖ,3", nullptr},
        {"a lone CR in a text with CR LF", QStringLiteral("5\tЯ\t2,5\r\n6\rЮ"), "5,Я,2.5 / 2,b,20", "TDBGridLxImportAsUnicodeText.CheckState: Неверный формат текста."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeSmall({{1, "a", 10.0}, {2, "b", 20.0}});
        QGuiApplication::clipboard()->setText(c.Text);
        FocusColumn("id", geaPasteLx);
        TestHooks::TMessageBoxRecorder boxes;
        TestHooks::PressKey('V', TShiftState{ssCtrl});
        EXPECT_EQ(S(Rows(Data)), c.Rows);
        if (c.Box) {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(S(boxes.Last().Text), c.Box);
        } else {
            EXPECT_EQ(boxes.Count(), 0) << S(boxes.Last().Text);
        }
        EXPECT_EQ(Data->State(), dsBrowse);
        Drop();
    }
}

// Text files as an office suite on this desktop writes them (rows ending
// in LF, or CR; the text in UTF-8; the Unicode text with a byte-order
// mark) come into the
// grid row by row through its text import; the grid's own text file of a
// cell of two lines comes back whole.
TEST_F(TGridClipTest, TextFilesOfOtherSystemsComeInRowByRow) {
    const QByteArray bomUtf16("\xFF\xFE", 2);
    const struct {
        const char* Name;
        TGridImportKindLx Kind;
        QByteArray Bytes;
    } cases[] = {
        {"text, LF", gikText, StringToAnsi(QStringLiteral("7\tЯ\t1,5\n8\tЮ\t2\n"))},
        {"text, CR", gikText, StringToAnsi(QStringLiteral("7\tЯ\t1,5\r8\tЮ\t2\r"))},
        {"text in UTF-8, LF", gikText, QStringLiteral("7\tЯ\t1,5\n8\tЮ\t2\n").toUtf8()},
        {"Unicode text, LF", gikUnicodeText, bomUtf16 + Utf16(QStringLiteral("7\tЯ\t1,5\n8\tЮ\t2\n"))},
        {"Unicode text, CR LF", gikUnicodeText, bomUtf16 + Utf16(QStringLiteral("7\tЯ\t1,5\r\n8\tЮ\t2\r\n"))},
    };
    QTemporaryDir dir;
    const String file = dir.filePath("grid.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeSmall({{1, "a", 10.0}});
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.Bytes);
        }
        Grid->SetAllowedOperations(Grid->AllowedOperations() + alopAppendLx);
        TestHooks::TMessageBoxRecorder boxes;
        ImportGridFromFile(c.Kind, Grid, file, false);
        EXPECT_EQ(boxes.Count(), 0) << S(boxes.Last().Text);
        EXPECT_EQ(S(Rows(Data)), "7,Я,1.5 / 8,Ю,2");
        Drop();
    }
    // The grid's own rows, one with a cell of two lines.
    MakeSmall({{1, "x\ny", 10.0}, {2, "b", 20.0}});
    Grid->SetOptions(Grid->Options() - dgTitles);
    ExportGridToFile(gekText, Grid, file, true);
    MakeTarget({{5, "p", 1.0}, {6, "q", 2.0}});
    TestHooks::TMessageBoxRecorder boxes;
    ImportGridFromFile(gikText, Grid2, file, false);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(S(Rows(Data2)), "1,x\ny,10 / 2,b,20");
}

// After Ctrl+V the grid stands where it started, unless the paste went on
// into new records: then on the last record it added.
TEST_F(TGridClipTest, PasteThatAddsRecordsEndsOnTheLastOneAdded) {
    const struct {
        const char* Name;
        const char* Text;
        const char* Rows;
        int Current;
    } cases[] = {
        {"over the records", "7\tA\t1\r\n8\tB\t2", "7,A,1 / 8,B,2", 7},
        {"beyond the records", "7\tA\t1\r\n8\tB\t2\r\n9\tC\t3\r\n10\tD\t4", "7,A,1 / 8,B,2 / 9,C,3 / 10,D,4", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeSmall({{1, "a", 10.0}, {2, "b", 20.0}});
        Grid->SetEditActions(TDBGridLxEditActions{geaPasteLx});
        Grid->SetFocus();
        TestHooks::ProcessEvents();
        QGuiApplication::clipboard()->setText(String::fromUtf8(c.Text));
        TestHooks::PressKey('V', TShiftState{ssCtrl});
        EXPECT_EQ(S(Rows(Data)), c.Rows);
        EXPECT_EQ(Data->FieldByName("id")->AsInteger(), c.Current);
        EXPECT_EQ(Data->State(), dsBrowse);
        Drop();
    }
}

// CF_TEXT holds the ANSI code page whatever the desktop's locale (the
// suite runs under ru_RU.UTF-8): the text of another program comes as
// Windows-1251 bytes, and such bytes handed over alone show as their
// letters to other programs.
TEST_F(TGridClipTest, TheAnsiTextIsTheCodePageWhateverTheLocale) {
    QGuiApplication::clipboard()->setText(QStringLiteral("Ёлка\t1,5"));
    EXPECT_EQ(Clipboard()->GetBuffer(CF_TEXT).toHex(' ').toStdString(),
              (StringToAnsi(QStringLiteral("Ёлка\t1,5")) + QByteArray(1, '\0')).toHex(' ').toStdString());
    Clipboard()->SetBuffer(CF_TEXT, StringToAnsi(QStringLiteral("Щука 2,5")) + QByteArray(1, '\0'));
    EXPECT_EQ(S(QGuiApplication::clipboard()->text()), S(QStringLiteral("Щука 2,5")));
    EXPECT_EQ(S(AnsiToString(Clipboard()->GetBuffer(CF_TEXT))), S(QStringLiteral("Щука 2,5") + QChar(0)));
}

// A paste while the user inserts a record posts that record first and
// puts every row into a new record of its own, before the one posted.
TEST_F(TGridClipTest, PasteWhileInsertingPostsTheUsersRecordFirst) {
    MakeSmall({{1, "a", 10.0}, {2, "b", 20.0}});
    Grid->SetEditActions(TDBGridLxEditActions{geaPasteLx});
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    Data->Next();
    TestHooks::PressKey(VK_INSERT);
    ASSERT_EQ(Data->State(), dsInsert);
    Data->FieldByName("id")->SetAsInteger(7);
    Data->FieldByName("name")->SetAsString("мой");
    Clipboard()->SetAsText(QStringLiteral("8\tx\t1\r\n9\ty\t2"));
    TestHooks::PressKey('V', TShiftState{ssCtrl});
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_EQ(S(Rows(Data)), "1,a,10 / 8,x,1 / 9,y,2 / 7,мой, / 2,b,20");
    // A record just begun and left as it was is given up, not posted.
    Data->First();
    TestHooks::PressKey(VK_INSERT);
    ASSERT_EQ(Data->State(), dsInsert);
    Clipboard()->SetAsText(QStringLiteral("5\tz\t3"));
    TestHooks::PressKey('V', TShiftState{ssCtrl});
    EXPECT_EQ(S(Rows(Data)), "5,z,3 / 1,a,10 / 8,x,1 / 9,y,2 / 7,мой, / 2,b,20");
}

TEST_F(TGridClipTest, CutAndDeleteFollowTheSelection) {
    // A rectangle is cleared after the question, the records stay, the
    // current record too; Cancel changes nothing.
    MakeSmall({{1, "a", 10.0}, {2, "b", 20.0}, {3, "c", 30.0}});
    Grid->SetOptions(Grid->Options() + dgConfirmDelete + dgMultiSelect);
    Data->Last();
    SelectRect(Grid, Data, 1, 0, 2, 1);
    Data->Last();
    {
        TestHooks::TMessageBoxRecorder boxes;
        boxes.DefaultAnswer = mrCancel;
        Grid->DeleteGridSelection();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(S(boxes.Last().Text), "Очистить выделенные ячейки?");
        EXPECT_EQ(S(Rows(Data)), "1,a,10 / 2,b,20 / 3,c,30");
    }
    {
        TestHooks::TMessageBoxRecorder boxes;
        boxes.DefaultAnswer = mrOk;
        Grid->CutToClipboard();
        EXPECT_EQ(S(Rows(Data)), "1,, / 2,, / 3,c,30");
        EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 3);
        EXPECT_EQ(Data->State(), dsBrowse);
        EXPECT_EQ(S(AnsiToString(Clipboard()->GetBuffer(CF_TEXT))),
                  S(QStringLiteral("Имя\tЗначение\r\na\t10\r\nb\t20") + QChar(0)));
    }
    // Records: one asks for one record, several for all selected.
    Grid->ClearSelection();
    const struct {
        std::vector<int> Records;
        const char* Question;
        const char* Rows;
    } cases[] = {{{0}, "Удалить запись?", "2,, / 3,c,30"}, {{0, 1}, "Удалить все выбранные записи?", ""}};
    for (const auto& c : cases) {
        for (int r : c.Records) {
            Data->First();
            Data->MoveBy(r);
            Grid->SelectedRows()->SetCurrentRowSelected(true);
        }
        TestHooks::TMessageBoxRecorder boxes;
        boxes.DefaultAnswer = mrOk;
        ASSERT_TRUE(Grid->CheckDeleteAction());
        Grid->DeleteGridSelection();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(S(boxes.Last().Text), c.Question);
        EXPECT_EQ(S(Rows(Data)), c.Rows);
        EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    }
}

// ---------------------------------------------------------------- edit actions

TEST_F(TGridClipTest, ChecksEnableTheCommandsAsTheGridAllows) {
    MakeSmall({{1, "a", 10.0}, {2, "b", 20.0}});
    Grid->SetOptions(Grid->Options() + dgMultiSelect);
    // Delete needs a selection, and the right allowed operation for it.
    EXPECT_FALSE(Grid->CheckDeleteAction());
    Grid->SelectedRows()->SetCurrentRowSelected(true);
    EXPECT_TRUE(Grid->CheckDeleteAction());
    Grid->SetAllowedOperations(TDBGridLxAllowedOperations{alopUpdateLx});
    EXPECT_FALSE(Grid->CheckDeleteAction());
    Grid->ClearSelection();
    SelectRect(Grid, Data, 0, 0, 1, 1);
    EXPECT_TRUE(Grid->CheckDeleteAction());
    EXPECT_TRUE(Grid->CheckCutAction());
    // Paste wants something to read, and updating (or an inserted record).
    Clipboard()->Clear();
    EXPECT_FALSE(Grid->CheckPasteAction());
    Clipboard()->SetAsText("1");
    EXPECT_TRUE(Grid->CheckPasteAction());
    Grid->SetAllowedOperations(TDBGridLxAllowedOperations{alopInsertLx});
    EXPECT_FALSE(Grid->CheckPasteAction());
    Data->Insert();
    EXPECT_TRUE(Grid->CheckPasteAction());
    Data->Cancel();
    Grid->SetAllowedOperations(TDBGridLxAllowedOperations{alopUpdateLx});
    Grid->SetReadOnly(true);
    EXPECT_FALSE(Grid->CheckPasteAction());
    EXPECT_FALSE(Grid->CheckDeleteAction());
}

TEST_F(TGridClipTest, IndicatorTitleMenuOffersTheCommandsTheGridAllows) {
    MakeSmall({{1, "a", 10.0}});
    Grid->SetEditActions(TDBGridLxEditActions{geaCopyLx, geaPasteLx, geaCutLx, geaDeleteLx, geaSelectAllLx});
    Clipboard()->Clear();
    TPopupMenu* menu = nullptr;
    Grid->Center()->BuildIndicatorTitleMenu(Grid, menu);
    ASSERT_TRUE(menu);
    String enabled;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
        TMenuItem* it = menu->Items()->Items(i);
        if (it->Enabled() && it->Caption() != QStringLiteral("Видимые столбцы")) enabled += it->Caption() + ";";
    }
    EXPECT_EQ(S(enabled), "Копировать;Выбрать все;");
    // Copy from the menu reaches the clipboard.
    for (int i = 0; i < menu->Items()->Count(); ++i)
        if (menu->Items()->Items(i)->Caption() == QStringLiteral("Копировать")) menu->Items()->Items(i)->Click();
    EXPECT_EQ(S(Clipboard()->AsText()), "1");
}

TEST_F(TGridClipTest, KeysAndEditActionsReachTheFocusedGrid) {
    MakeSample();
    Grid->SetFooterRowCount(0);
    MakeTarget({{10, "p", 1.0}});
    Grid->SetEditActions(TDBGridLxEditActions{geaCopyLx});
    Grid2->SetEditActions(TDBGridLxEditActions{geaPasteLx});
    // An edit action without a handler runs on the focused grid.
    auto* copy = new TEditAction(Form);
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    ASSERT_TRUE(copy->Update());
    EXPECT_TRUE(copy->Enabled());
    ASSERT_TRUE(copy->Execute());
    EXPECT_EQ(S(Clipboard()->AsText()), "1");
    // A grid without edit actions leaves the action to others.
    Grid->SetEditActions(TDBGridLxEditActions{});
    Clipboard()->Clear();
    EXPECT_FALSE(copy->Execute());
    EXPECT_FALSE(copy->Update());
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
    Clipboard()->SetAsText("1");
    // Ctrl+V in the other grid.
    Grid2->SetFocus();
    TestHooks::ProcessEvents();
    Grid2->SetSelectedIndex(1);
    TestHooks::PressKey('V', TShiftState{ssCtrl});
    EXPECT_EQ(S(Rows(Data2)), "10,1,1");
    // The first grid has no paste: Shift+Insert there does nothing.
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    TestHooks::PressKey(VK_INSERT, TShiftState{ssShift});
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
    EXPECT_EQ(Data->RecordCount(), 3);
    // In a running search Ctrl+V searches for the clipboard's text.
    Clipboard()->SetAsText("3");
    Grid->StartInplaceSearch(String(), -1, ltdAllLx);
    TestHooks::PressKey('V', TShiftState{ssCtrl});
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 3);
}

TEST_F(TGridClipTest, IndicatorTitlePressTogglesSelectAll) {
    Data = NewData({{1, "a", 10.0}, {2, "b", 20.0}});
    MakeGrid();
    Grid->SetOptions(Grid->Options() + dgMultiSelect);
    const TRect corner = Grid->CellBoundsRect(0, 0);
    TestHooks::Click(Grid, TPoint(corner.Left + 2, corner.Top + 2));
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstAll);
    TestHooks::Click(Grid, TPoint(corner.Left + 2, corner.Top + 2));
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
}

}  // namespace

namespace {

TEST_F(TGridClipTest, IndicatorTitleShowsPressedWhileItsMenuIsOpen) {
    MakeSmall({{1, "a", 10.0}});
    Grid->IndicatorTitle()->SetTitleButton(true);
    const TRect cell = Grid->CellRect(0, 0);
    const auto gray = [&](const QImage& Img, int X, int Y) { return qGray(Img.pixel(X, Y)); };
    QImage during;
    {
        TMenuWatch person({}, [&] {
            EXPECT_TRUE(Grid->IndicatorTitleDown());
            during = Picture();
            Snapshot("indicator-title-pressed");
        });
        TestHooks::Click(Grid, TPoint(cell.Left + 2, cell.Top + 2));
        EXPECT_TRUE(person.Seen.Shown);
    }
    ASSERT_FALSE(during.isNull());
    EXPECT_FALSE(Grid->IndicatorTitleDown());
    const QImage after = Picture();
    // Sunken: the upper-left edge dark, the lower-right light; raised again
    // afterwards the other way round.
    EXPECT_LT(gray(during, cell.Left, cell.Top + 3), gray(after, cell.Left, cell.Top + 3));
    EXPECT_GT(gray(during, cell.Right - 1, cell.Top + 3), gray(after, cell.Right - 1, cell.Top + 3));
}

}  // namespace
