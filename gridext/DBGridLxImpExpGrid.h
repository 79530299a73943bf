#pragma once
// The grid's side of export, import and the clipboard: the walk over the
// grid's selection (records, a rectangle of cells, whole columns, or all)
// that feeds the writers of DBGridLxImpExp.h, the walk that writes what the
// readers hand back into the grid's fields, and the clipboard commands.

#include "platform/core/Types.h"

class TCustomDBGridLx;
class TStream;

enum TGridExportKindLx { gekText, gekUnicodeText, gekCSV, gekRTF, gekVCLDBIF };
enum TGridImportKindLx { gikText, gikUnicodeText, gikVCLDBIF };

// Writes the grid's selection (everything with IsExportAll) to the stream
// from its position. Nothing at all is written when nothing is selected
// and the data set is empty or missing, except for RTF: a document with
// its colour and font tables and nothing in it.
void ExportGridAs(TGridExportKindLx Kind, TCustomDBGridLx* Grid, TStream* Stream, bool IsExportAll);
// The same into a file, created or replaced; the file is written only
// when the whole export succeeded.
void ExportGridToFile(TGridExportKindLx Kind, TCustomDBGridLx* Grid, const String& FileName, bool IsExportAll);

// Reads the stream from its position into the grid: over the selected
// cells, or from the current record down (new records at the end when the
// grid may append). A value a field refuses is reported ("Ошибка при
// вставке значения"), the user skips it, all such, or stops. Whatever
// happens, the data set is back in browse state afterwards: what was
// written is posted, a record that cannot be posted is cancelled. A record
// the user is inserting is posted before the first row goes into a new
// record; left unchanged it is given up then, and it stays as it is when
// nothing is added or it cannot be posted.
void ImportGridAs(TGridImportKindLx Kind, TCustomDBGridLx* Grid, TStream* Stream, bool IsImportAll);
void ImportGridFromFile(TGridImportKindLx Kind, TCustomDBGridLx* Grid, const String& FileName, bool IsImportAll);

// The clipboard's named formats of the grids: "VCLDBIF", "Csv" and
// "Rich Text Format", registered in that order on first use.
Word ClipboardFormatVCLDBIF();
Word ClipboardFormatCsv();
Word ClipboardFormatRtf();

// Copy puts the selection on the clipboard as text, Unicode text, "Csv",
// "Rich Text Format" and "VCLDBIF", replacing what was there; a copy of
// nothing puts the empty texts and the empty document, and no "VCLDBIF".
// Other programs find the texts as text/plain, text/csv and text/rtf as
// well.
void CopyGridSelectionToClipboard(TCustomDBGridLx* Grid, bool IsExportAll);
// Paste takes "VCLDBIF", else the Unicode text, else the ANSI text; an
// empty text pastes nothing, an empty "VCLDBIF" entry is refused with the
// format's message.
void PasteGridSelectionFromClipboard(TCustomDBGridLx* Grid, bool IsImportAll);
void CutGridSelectionToClipboard(TCustomDBGridLx* Grid, bool IsExportAll);
// Deletes the selected records, or clears the selected cells, after the
// grid's confirmation (with dgConfirmDelete).
void DeleteGridSelection(TCustomDBGridLx* Grid, bool IsDeleteAll);
// Whether the clipboard holds something paste can read.
bool ClipboardHasGridData();

// Installs the clipboard commands and the deletion of the selection as the
// grids' own.
void InitDBGridLxImpExpGrid();
