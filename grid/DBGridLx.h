#pragma once
// The library's data grid: a base grid whose columns are bound to the fields
// of a data set reached through a data source. The grid, its columns, their
// titles, the data link and the multi-level title tree share this unit.
//
// Topics, one .cpp file each:
//   DBGridLx.cpp            creation, the two layout locks, properties, the
//                           data link's reactions, the editor queries
//   DBGridLxColumns.cpp     columns, titles, assigned values, cell values,
//                           the column collection and defaults
//   DBGridLxTitles.cpp      the multi-level title tree
//   DBGridLxLayout.cpp      column-to-cell layout, rows from the data set,
//                           scrolling by records, widths, cell classes
//   DBGridLxLayoutStorage.cpp  the column layout in a settings file
//   DBGridLxStorage.cpp     property-storage interceptors, streamed columns
//   FilerFonts.cpp          a font as a streamed value, shared with the add-ons
//   DBGridLxRowHeights.cpp  data row heights, automatic row heights
//   DBGridLxOptimize.cpp    column width optimisation
//   DBGridLxMessages.cpp    window frame, deferred sizes, scaling
//   DBGridLxPaint.cpp       data and footer cells, the empty-data notice,
//                           the cell text routines
//   DBGridLxPaintFixed.cpp  titles, the indicator column, cell buttons
//   DBGridLxGraphic.cpp     pictures in cells
//   DBGridLxStyle.cpp       the shared drawing style and its colours
//   DBGridLxResources.cpp   the unit's start-up: pictures, cursors, shortcuts
//   DBGridLxFooters.cpp     footer rows
//   DBGridLxHints.cpp       cell hints and tool tips
//   DBGridLxSort.cpp        sorting by the title markers
//   DBGridLxCenter.cpp      the behaviour centre: sorting and filtering
//                           through the data set features, filter lists
//   DBGridLxFilterRow.cpp   the filter row's model
//   DBGridLxSearch.cpp      text location and incremental search
//   DBGridLxSelection.cpp   the selection of records, cells and columns
//   DBGridLxKeys.cpp        the keyboard: records, columns, selection
//   DBGridLxMouse.cpp       the mouse: press, drag, release, the grid timer,
//                           sizing zones and cursors
//   DBGridLxInput.cpp       menus, title buttons, tree and panel keys
//   DBGridLxClipboard.cpp   clipboard commands and edit actions
//   DBGridLxFocusExit.cpp   leaving with a pending edit, copy from above
//   DBGridLxEditor.cpp      the cell editor: style, loading, buttons,
//                           drop-downs
//   DBGridLxEditorKeys.cpp  the cell editor's keys, completion and paste
//   DBGridLxEditorMRU.cpp   the list of recently written texts
//   DBGridLxEditorLookup.cpp  the lookup drop-down
//   DBGridLxDropDownBox.cpp the column's side of its cell editor
//   DBGridLxRowPanel.cpp    row-panel mode: layout and painting
//   DBGridLxRowPanelInput.cpp  row-panel keys and title clicks
//   DBGridLxDetail.cpp      the row detail panel
//   DBGridLxMoveRecords.cpp record moving by drag, panel hooks
//   DBGridLxGroups.cpp      group rows and the grouping panel
//   DBGridLxTree.cpp        rows read in place, memory tables row by row
//                           and their tree area
//   DBGridLxExtScrollBar.cpp  scroll bars elsewhere on the form

#include "controls/GridsLx.h"
#include "controls/InplaceEditLx.h"
#include "controls/PropStorageLx.h"
#include "gridcore/DbUtilsLx.h"
#include "platform/db/DB.h"
#include "platform/ui/StdCtrls.h"

#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

class TCanvas;
class TBitmap;
class TFont;
class TPicture;
class TCustomImageList;
class TPopupMenu;
class TChangeLink;
class TCustomDBGridLx;
class TColumnLx;
class TDBGridColumnsLx;
class TGridDataLinkLx;
class THeadTreeNode;
// Sorting, the behaviour centre, footers (DBGridLxSort.cpp, DBGridLxCenter.cpp, DBGridLxFooters.cpp).
class TDBGridLxCenter;
class TDBGridLxSumList;
class TTimer;
class TPopupListboxLx;
class TDBComboBoxLx;
class TInplaceFilterEditLx;
class IMemTableDataFieldValueListLx;
struct TSTFilterListStateLx;
struct TSTFilterListStateDeleterLx {
    void operator()(TSTFilterListStateLx* p) const;
};
struct TSTFilterColumnLx;
// Filter row and search (DBGridLxFilterRow.cpp, DBGridLxSearch.cpp).
class TSTColumnFilterLx;
class TSTDBGridLxFilter;
struct TSTColumnFilterDeleterLx {
    void operator()(TSTColumnFilterLx* p) const;
};
struct TSTDBGridLxFilterDeleterLx {
    void operator()(TSTDBGridLxFilter* p) const;
};
// cell editor
class TEditButtonsLx;
class TMRUListLx;
class TColumnDropDownBoxLx;
class TSpecRowLx;  // the lookup drop-down's special row
class TDBGridInplaceEdit;
struct TDBGridLxDataHintParams;
// The grid was told that a component goes: drop-down boxes that list from
// it forget it.
void DropDownBoxesSourceRemoved(TCustomDBGridLx* Grid, TComponent* AComponent);
// Selection, keyboard and mouse (DBGridLxSelection.cpp and its neighbours).
class TDBGridLxSelection;
class TBookmarkListLx;
class TCustomIniFile;
// Data grouping (DBGridLxGroups.cpp).
class TDBGridLxDataGroupsLx;
class TGroupDataTreeNodeLx;
class IMemTableLx;
class TGridMemTableReceiverLx;
class TGroupRowParamsLx;
struct TDBGridLxDataGroupsDeleterLx {
    void operator()(TDBGridLxDataGroupsLx* p) const;
};
struct TGridMemTableReceiverDeleterLx {
    void operator()(TGridMemTableReceiverLx* p) const;
};
// Row panels, the row detail panel and record moving (DBGridLxRowPanel.cpp,
// DBGridLxDetail.cpp, DBGridLxMoveRecords.cpp).
class TRowDetailPanelControlLx;
class TBMListLx;
// The shared drawing style (DBGridLxStyle.h).
class TDBGridLxStyle;
// The title painter's record (DBGridLxPaint.h).
struct TDBGirdDrawTitleStateLx;

// ---------------------------------------------------------------- enumerations

enum TDBGridOption {
    dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
    dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};
using TDBGridOptions = TSet<TDBGridOption, 16>;

enum TDBGridLxOption {
    dghFixed3D, dghFrozen3D, dghFooter3D, dghData3D, dghResizeWholeRightPart, dghHighlightFocus,
    dghClearSelection, dghFitRowHeightToText, dghAutoSortMarking, dghMultiSortMarking, dghEnterAsTab,
    dghTraceColSizing, dghIncSearch, dghPreferIncSearch, dghRowHighlight, dghDblClickOptimizeColWidth,
    dghDialogFind, dghRecordMoving, dghShowRecNo, dghColumnResize, dghColumnMove, dghAutoFitRowHeight,
    dghHotTrack, dghExtendVertLines
};
using TDBGridLxOptions = TSet<TDBGridLxOption, 32>;

enum TDBGridLxIndicatorOption { gioShowRowIndicatorLx, gioShowRecNoLx, gioShowRowselCheckboxesLx };
using TDBGridLxIndicatorOptions = TSet<TDBGridLxIndicatorOption, 8>;

enum TDBGridLxAllowedOperation { alopInsertLx, alopUpdateLx, alopDeleteLx, alopAppendLx };
using TDBGridLxAllowedOperations = TSet<TDBGridLxAllowedOperation, 8>;

enum TDBGridLxSelectionType { gstRecordBookmarks, gstRectangle, gstColumns, gstAll, gstNon };
using TDBGridLxAllowedSelections = TSet<TDBGridLxSelectionType, 8>;

enum TDBGridLxEditAction { geaCutLx, geaCopyLx, geaPasteLx, geaDeleteLx, geaSelectAllLx };
using TDBGridLxEditActions = TSet<TDBGridLxEditAction, 8>;

enum TEditButtonsShowOptionLx {
    sebShowOnlyForCurCellLx, sebShowOnlyForCurRowLx, sebShowOnlyWhenGridActiveLx, sebShowOnlyWhenDataEditingLx
};
using TEditButtonsShowOptionsLx = TSet<TEditButtonsShowOptionLx, 8>;

enum TDBGridLxState {
    dgsNormal, dgsRowSelecting, dgsColSelecting, dgsRectSelecting, dgsPosTracing, dgsTitleDown, dgsColSizing,
    dgsRowMoving, dgsTitleFilterButtonDown, dgsGroupPanelTitleMoving, dgsGroupPanelTitleDown
};

enum TDBGridColumnsState { csDefault, csCustomized };
enum TColumnLxType { ctCommon, ctPickList, ctLookupField, ctKeyPickList, ctKeyImageList, ctCheckboxes, ctGraphicData };
enum TSortMarkerLx { smNoneLx, smDownLx, smUpLx };
enum TTextOrientationLx { tohHorizontal, tohVertical };
enum TSTFilterLocationLx { stflUnderTitleFilterLx, stflInTitleFilterLx };
// Fills a filter list (Processed set: no default fill follows).
using TDBGridLxFillSTFilterListValuesEvent =
    std::function<void(TCustomDBGridLx* Sender, TColumnLx* Column, TStrings* Items, bool& Processed)>;
enum TColumnButtonStyleLx { cbsAuto, cbsEllipsis, cbsNone, cbsUpDown, cbsDropDown, cbsAltUpDown, cbsAltDropDown };

// The assigned-value bits of a column (bits 5 to 12 belong to its title).
enum TColumnLxValue {
    cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly, cvTitleColor, cvTitleCaption, cvTitleAlignment,
    cvTitleFont, cvTitleButton, cvTitleEndEllipsis, cvTitleToolTips, cvTitleOrientation, cvImeMode, cvImeName,
    cvWordWrap, cvLookupDisplayFields, cvCheckboxes, cvAlwaysShowEditButton, cvEndEllipsis, cvAutoDropDown,
    cvDblClickNextVal, cvToolTips, cvDropDownSizing, cvDropDownShowTitles, cvLayout, cvHighlightRequired,
    cvBiDiMode, cvTextEditing
};
using TColumnLxValues = TSet<TColumnLxValue, 32>;

// Cell kinds: horizontal part and vertical part of a grid cell.
enum : int { gctIndicatorLx = 0, gctDataColLx = 1 };
enum : int { gctTitleLx = 0, gctFilterLx = 1, gctDataRowLx = 2, gctFooterLx = 4 };
struct TCellTypeLx {
    int Horz = 0;
    int Vert = 0;
};

// ---------------------------------------------------------------- shared routines

// Each RGB channel moves from Color towards Target by Amount/255, rounded to
// the nearest integer (ties to even).
TColor BlendColors(TColor Color, TColor Target, double Amount);
// (a * b) / c rounded; 0 instead of the platform's -1 when c is 0 or below,
// so that a width never turns negative through a division by nothing.
int SafeMulDiv(int a, int b, int c);
// Every cell of a grid row, contra columns included.
void InvalidateGridRow(TCustomDBGridLx* Grid, int Row);
// The text of a field under a display format: the field's display text
// without a format; numbers and dates formatted; empty for other fields.
String FormatFieldText(TField* Field, const String& Format);
// Each ';'-separated item of ValueList compared with Text ignoring case.
bool TextInValueList(const String& ValueList, const String& Text);
// Index of the first item equal to Text ignoring case, -1 when none.
int FindListItemByText(TStrings* List, const String& Text);
// A lookup field's value was found: its lookup data set is open and the
// value is not Null.
bool LookupValueFound(TField* Field);
// True when every field of the list can be modified (also for none).
bool AllFieldsCanModify(const std::vector<TField*>& Fields);
// A lookup field is read-only when every key field it writes is, or when
// it has no data set to write into; any other field by its own flag.
bool IsFieldReadOnly(TField* Field);
// The registry path of a component for storing layouts.
String ComponentStoragePath(TComponent* Component);

// The cell-text routine: writes Text into R with the margins, alignment,
// vertical layout, word wrap and end ellipsis; right-to-left mirrors the
// alignment and reads the text from the right. Opaque fills R first with
// the brush; over a colour the display would dither R is always filled.
// Text is cut at the first NUL and drawn without prefixes.
void WriteCellText(TCanvas* Canvas, const TRect& R, bool Opaque, int DX, int DY, const String& Text,
                   TAlignment Alignment, TTextLayout Layout, bool WordWrap, bool EndEllipsis, int LeftMarg,
                   int RightMarg, bool RightToLeft);
// One line of Text in Rect, the background filled.
void WriteSimpleCellText(TCanvas* Canvas, const TRect& Rect, int DX, int DY, const String& Text,
                         TAlignment Alignment);
// The work bitmap the text routines draw on over a background the display
// would dither: shared by all grids, made by the first that acquires it and
// freed when the last releases it.
void AcquireWorkBitmap();
void ReleaseWorkBitmap();
int WorkBitmapUsers();
// Text rotated by 90 degrees (bottom to top); measuring only returns the
// vertical extent the text needs.
int DrawVerticalCellText(TCanvas* Canvas, const TRect& R, bool Fill, int DX, int DY, const String& Text,
                         TAlignment Alignment, TTextLayout Layout, bool EndEllipsis, bool MeasureOnly);
// Measures Text in a rectangle Rect's width less Margin less 2 wide (at
// least 1), word-wrapped or on one line, with Flags added; true when it is
// wider than that or higher than Rect's height less VMargin plus 1.
bool CalcTextExceeds(UINT Flags, TCanvas* Canvas, int Margin, int& Width, int& Height, bool WordWrap,
                     const TRect& Rect, const String& Text, int VMargin);
// True when the text does not fit into R less the margin (less 2); its
// measured height and width come back.
bool MeasureCellText(TCanvas* Canvas, int Margin, int& TextHeight, int& TextWidth, bool WordWrap, const TRect& R,
                     const String& Text);
// Turns a rectangle by 90 degrees around its top-left corner: the width
// and the height change places (vertical text).
void SwapRectExtent(TRect& Rect);
// Image ImageIndex of the list (or the bitmap without a list) in Rect,
// placed by Alignment and moved by DX, vertically centred; clipped to Rect
// when larger; nothing when Rect and ClipRect do not meet.
void DrawCellImage(TCustomImageList* ImageList, TBitmap* Bitmap, TCanvas* Canvas, const TRect& Rect, int ImageIndex,
                   int DX, TAlignment Alignment, const TRect& ClipRect);

// ---------------------------------------------------------------- cell parameters

class TColCellParamsLx : public TObject {
public:
    TAlignment FAlignment = taLeftJustify;
    bool FBlankCell = false;
    TColor FBackground = clWindow;
    bool FSuppressActiveCellColor = false;
    TCheckBoxState FCheckboxState = cbUnchecked;
    int FCol = 0;
    TFont* FFont = nullptr;  // not owned
    int FImageIndex = -1;
    bool FReadOnly = false;
    int FRow = -1;
    TGridDrawState FState;
    String FText;
    bool FTextEditing = true;
    TRect FCellRect;
};

using TGetColCellParamsEventLx = std::function<void(TObject* Sender, bool EditMode, TColCellParamsLx* Params)>;
using TDrawColumnLxCellEvent = std::function<void(TObject* Sender, const TRect& Rect, int DataCol,
                                                  TColumnLx* Column, TGridDrawState State)>;
using TGetCellLxParamsEvent = std::function<void(TObject* Sender, TColumnLx* Column, TFont* AFont,
                                                 TColor& Background, TGridDrawState State)>;
// The hint's pause and the tool tip of a data cell, asked of the grid and
// then of the cell's column.
using TDBGridLxHintShowPauseEvent = std::function<void(TCustomDBGridLx* Sender, TPoint CursorPos, TGridCoord Cell,
                                                       TPoint InCellCursorPos, TColumnLx* Column, int& HintPause,
                                                       bool& Processed)>;
using TDBGridLxDataHintShowEvent =
    std::function<void(TCustomDBGridLx* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos,
                       TColumnLx* Column, TDBGridLxDataHintParams& Params, bool& Processed)>;
using TDBGridLxClickEvent = std::function<void(TColumnLx* Column)>;
using TTitleLxClickEvent = std::function<void(TObject* Sender, int ACol, TColumnLx* Column)>;
using TCheckTitleLxBtnEvent = std::function<void(TObject* Sender, int ACol, TColumnLx* Column, bool& Enabled)>;
// Grouping by a column: the key a record gives, and its text in the group row.
using TDBGridLxColumnGroupGetKeyValueEvent =
    std::function<void(TCustomDBGridLx* Sender, TColumnLx* Column, Variant& KeyValue)>;
using TDBGridLxColumnGroupGetKeyValueAsTextEvent = std::function<void(
    TCustomDBGridLx* Sender, TGroupDataTreeNodeLx* GroupDataTreeNode, const Variant& KeyValue, String& KeyValueAsText)>;
using TColumnLxUpdateDataEvent =
    std::function<void(TObject* Sender, String& Text, Variant& Value, bool& UseText, bool& Handled)>;
using TColumnLxNotInListEvent = std::function<void(TObject* Sender, const String& NewText, bool& RecheckInList)>;
using TDBGridLxAdvDrawColumnDataEvent =
    std::function<void(TCustomDBGridLx* Sender, TGridCoord Cell, TGridCoord AreaCell, TColumnLx* Column,
                       const TRect& ARect, TColCellParamsLx* Params, bool& Processed)>;

// ---------------------------------------------------------------- column lists

// An ordered list of column references that never frees its columns.
class TColumnsLxList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TColumnLx* operator[](int Index) const { return FItems.at(Index); }
    TColumnLx* Items(int Index) const { return FItems.at(Index); }
    void Add(TColumnLx* Column) { FItems.push_back(Column); }
    void Clear() { FItems.clear(); }
    int IndexOf(const TColumnLx* Column) const;
    void Remove(const TColumnLx* Column);
    void Exchange(int A, int B) { std::swap(FItems.at(A), FItems.at(B)); }
    std::vector<TColumnLx*>::const_iterator begin() const { return FItems.begin(); }
    std::vector<TColumnLx*>::const_iterator end() const { return FItems.end(); }
private:
    std::vector<TColumnLx*> FItems;
};

// ---------------------------------------------------------------- column defaults

enum TColumnTitleDefValuesLxValue { cvdpTitleColorLx, cvdpTitleAlignmentLx };
using TColumnTitleDefValuesLxValues = TSet<TColumnTitleDefValuesLxValue, 8>;

// The titles' defaults: alignment and colour follow the grid (centred with
// multi-level titles, the fixed colour) until they are set.
class TColumnTitleDefValuesLx : public TPersistent {
public:
    explicit TColumnTitleDefValuesLx(TCustomDBGridLx* AGrid) : FGrid(AGrid) {}
    TColumnTitleDefValuesLxValues AssignedValues() const { return FAssignedValues; }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment v);
    TColor Color() const;
    void SetColor(TColor v);
    bool EndEllipsis() const { return FEndEllipsis; }
    void SetEndEllipsis(bool v);
    TTextOrientationLx Orientation() const { return FOrientation; }
    void SetOrientation(TTextOrientationLx v);
    bool TitleButton() const { return FTitleButton; }
    void SetTitleButton(bool v) { FTitleButton = v; }
    bool ToolTips() const { return FToolTips; }
    void SetToolTips(bool v) { FToolTips = v; }
    void Assign(TPersistent* Source) override;
private:
    TCustomDBGridLx* FGrid;
    TAlignment FAlignment = taLeftJustify;
    TColumnTitleDefValuesLxValues FAssignedValues;
    TColor FColor = clBtnFace;
    bool FEndEllipsis = false;
    TTextOrientationLx FOrientation = tohHorizontal;
    bool FTitleButton = false;
    bool FToolTips = false;
};

// The footers' default for tool tips.
class TColumnFooterDefValuesLx : public TPersistent {
public:
    bool ToolTips() const { return FToolTips; }
    void SetToolTips(bool v) { FToolTips = v; }
    void Assign(TPersistent* Source) override;
private:
    bool FToolTips = false;
};

// The defaults of a grid's columns: a column that did not assign a setting
// reads it here.
class TColumnDefValuesLx : public TPersistent {
public:
    explicit TColumnDefValuesLx(TCustomDBGridLx* AGrid);
    ~TColumnDefValuesLx() override;
    bool AlwaysShowEditButton() const { return FAlwaysShowEditButton; }
    void SetAlwaysShowEditButton(bool v);
    bool AutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(bool v) { FAutoDropDown = v; }
    bool DblClickNextVal() const { return FDblClickNextVal; }
    void SetDblClickNextVal(bool v) { FDblClickNextVal = v; }
    bool DropDownShowTitles() const { return FDropDownShowTitles; }
    void SetDropDownShowTitles(bool v) { FDropDownShowTitles = v; }
    bool DropDownSizing() const { return FDropDownSizing; }
    void SetDropDownSizing(bool v) { FDropDownSizing = v; }
    bool EndEllipsis() const { return FEndEllipsis; }
    void SetEndEllipsis(bool v);
    bool HighlightRequired() const { return FHighlightRequired; }
    void SetHighlightRequired(bool v);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout v);
    bool ToolTips() const { return FToolTips; }
    void SetToolTips(bool v) { FToolTips = v; }
    TColumnTitleDefValuesLx* Title() const { return FTitle.get(); }
    void SetTitle(TColumnTitleDefValuesLx* v) { FTitle->Assign(v); }
    TColumnFooterDefValuesLx* Footer() const { return FFooter.get(); }
    void SetFooter(TColumnFooterDefValuesLx* v) { FFooter->Assign(v); }
    // Copies the title defaults and the behaviour flags; the layout, the
    // required-field highlight and the footer defaults stay.
    void Assign(TPersistent* Source) override;
    TCustomDBGridLx* Grid() const { return FGrid; }
private:
    friend class TColumnTitleDefValuesLx;
    void Changed();
    TCustomDBGridLx* FGrid;
    bool FAlwaysShowEditButton = false, FAutoDropDown = false, FDblClickNextVal = false;
    bool FDropDownShowTitles = false, FDropDownSizing = false, FEndEllipsis = false;
    bool FHighlightRequired = false, FToolTips = false;
    TTextLayout FLayout = tlTop;
    std::unique_ptr<TColumnTitleDefValuesLx> FTitle;
    std::unique_ptr<TColumnFooterDefValuesLx> FFooter;
};

// ---------------------------------------------------------------- column title

class TColumnTitleLx : public TPersistent {
public:
    explicit TColumnTitleLx(TColumnLx* Column);
    ~TColumnTitleLx() override;
    void Assign(TPersistent* Source) override;

    TAlignment Alignment() const;
    void SetAlignment(TAlignment v);
    // "|" separates the levels of a multi-level title.
    String Caption() const;
    virtual void SetCaption(const String& v);
    TColor Color() const;
    void SetColor(TColor v);
    bool EndEllipsis() const;
    void SetEndEllipsis(bool v);
    TFont* Font();
    void SetFont(TFont* v);
    String Hint() const { return FHint; }
    void SetHint(const String& v) { FHint = v; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    TTextOrientationLx Orientation() const;
    void SetOrientation(TTextOrientationLx v);
    int SortIndex() const { return FSortIndex; }
    void SetSortIndex(int v);
    TSortMarkerLx SortMarker() const { return FSortMarker; }
    void SetSortMarker(TSortMarkerLx v);
    bool TitleButton() const;
    void SetTitleButton(bool v);
    bool ToolTips() const;
    void SetToolTips(bool v);
    TColumnLx* Column() const { return FColumn; }

    TAlignment DefaultAlignment() const;
    String DefaultCaption() const;
    TColor DefaultColor() const;
    TFont* DefaultFont() const;
    bool DefaultEndEllipsis() const;
    TTextOrientationLx DefaultOrientation() const;
    bool DefaultTitleButton() const;
    bool DefaultToolTips() const;
    virtual void RestoreDefaults();
    void SetNextSortMarkerValue(bool KeepMulti);
    int GetSortMarkingWidth();
    // The width of the column's in-title filter button; 0 without one.
    int GetFilterButtonAreaWidth() const;

private:
    void RefreshDefaultFont();
    void FontChanged();
    TAlignment FAlignment = taLeftJustify;
    String FCaption;
    TColor FColor = clBtnFace;
    TColumnLx* FColumn;
    bool FEndEllipsis = false;
    std::unique_ptr<TFont> FFont;
    String FHint;
    int FImageIndex = -1;
    TTextOrientationLx FOrientation = tohHorizontal;
    int FSortIndex = 0;
    bool FToolTips = false;
    TSortMarkerLx FSortMarker = smNoneLx;
    bool FTitleButton = false;
    bool FRefreshing = false;
};

// ---------------------------------------------------------------- footers (DBGridLxFooters.cpp)

enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
enum TColumnFooterLxValue { cvFooterAlignment, cvFooterFont, cvFooterColor, cvFooterToolTips };
using TColumnFooterValues = TSet<TColumnFooterLxValue, 8>;

class TDBSum;

// What one footer cell of a column shows, and how.
class TColumnFooterLx : public TCollectionItem {
public:
    explicit TColumnFooterLx(TCollection* Collection);
    // The column's own footer, outside any collection.
    static TColumnFooterLx* CreateApart(TColumnLx* Column);
    ~TColumnFooterLx() override;
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;

    TColumnLx* Column() const { return FColumn; }
    TColumnFooterValues AssignedValues() const { return FAssignedValues; }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment v);
    TColor Color() const;
    void SetColor(TColor v);
    TFont* Font();
    void SetFont(TFont* v);
    bool ToolTips() const;
    void SetToolTips(bool v);
    bool EndEllipsis() const { return FEndEllipsis; }
    void SetEndEllipsis(bool v);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    const String& Value() const { return FValue; }
    void SetValue(const String& v);
    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& v);
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& v);
    TFooterValueType ValueType() const { return FValueType; }
    void SetValueType(TFooterValueType v);
    // Null without a registered aggregate, else its value (Currency).
    Variant SumValue() const;
    TDBSum* DBSum() const { return FDBSum; }

    TAlignment DefaultAlignment() const;
    TColor DefaultColor() const;
    TFont* DefaultFont() const;
    bool DefaultToolTips() const;
    void RestoreDefaults();
    // Registers, updates or drops the aggregate in the grid's sum list.
    void EnsureSumValue();

private:
    TColumnFooterLx(TColumnLx* Column, bool Apart);
    void Init();
    void Changed();
    void FontChanged();
    TCustomDBGridLx* Grid() const;
    TAlignment FAlignment = taLeftJustify;
    TColumnFooterValues FAssignedValues;
    TColor FColor = clWindow;
    TColumnLx* FColumn = nullptr;
    String FDisplayFormat;
    bool FEndEllipsis = false;
    String FFieldName;
    std::unique_ptr<TFont> FFont;
    bool FToolTips = false;
    String FValue;
    TFooterValueType FValueType = fvtNon;
    bool FWordWrap = false;
    TDBSum* FDBSum = nullptr;
    bool FFontCopying = false;
};

class TColumnFootersLx : public TCollection {
public:
    explicit TColumnFootersLx(TColumnLx* Column);
    TColumnLx* Column() const { return FColumn; }
    TColumnFooterLx* Items(int Index) const { return static_cast<TColumnFooterLx*>(TCollection::Items(Index)); }
    TColumnFooterLx* operator[](int Index) const { return Items(Index); }
    void SetItems(int Index, TColumnFooterLx* v) { Items(Index)->Assign(v); }
    TColumnFooterLx* Add() { return static_cast<TColumnFooterLx*>(TCollection::Add()); }
private:
    TColumnLx* FColumn;
};

// ---------------------------------------------------------------- column

// The look of a column's drop-down list grid (DBGridLxEditor.h).
enum TDBLookupGridLxOption {
    dlgColumnResizeLx, dlgColLinesLx, dlgRowLinesLx, dlgAutoSortMarkingLx, dlgMultiSortMarkingLx
};
using TDBLookupGridLxOptions = TSet<TDBLookupGridLxOption, 8>;

// The owner of a drop-down list grid, as the list's settings reach it: a
// component the grid is to hear the removal of, the list grid (made on
// first use), and the list grid's options.
class ILookupGridOwner {
public:
    virtual ~ILookupGridOwner() = default;
    virtual void LookupGridFreeNotification(TComponent* AComponent) = 0;
    virtual TCustomDBGridLx* LookupGrid() = 0;
    virtual TDBLookupGridLxOptions LookupGridOptions() = 0;
    virtual void SetLookupGridOptions(TDBLookupGridLxOptions Value) = 0;
};

// Holds the grid's layout from before a column joins its collection until
// the column is made (a column made by the collection's Add is announced by
// the collection once it is whole, and needs no hold).
class TColumnLxMakingLock {
protected:
    explicit TColumnLxMakingLock(TCollection* Collection);
    ~TColumnLxMakingLock();
    // The column is made: the grid lays itself out once.
    void EndMakingLock();
private:
    TCustomDBGridLx* FLockedGrid = nullptr;
};

class TColumnLx : private TColumnLxMakingLock, public TCollectionItem, public ILookupGridOwner {
public:
    explicit TColumnLx(TCollection* Collection);
    ~TColumnLx() override;
    void Assign(TPersistent* Source) override;
    String DisplayName() const override;
    // The column's stored settings, each only when it was set.
    void DefineProperties(TFiler* Filer) override;

    // "Column_" + index + "_" + FieldName.
    String Name() const;
    TCustomDBGridLx* Grid() const;
    // Made from the data set's fields, not by the user.
    virtual bool IsDefaultColumn() const { return !FStored; }
    // The column's owned parts, made on first use through these, so that a
    // descendant makes its own kinds.
    virtual TEditButtonsLx* NewEditButtons();
    virtual TColumnFooterLx* NewFooter();
    virtual TColumnFootersLx* NewFooters();
    virtual TSTColumnFilterLx* NewSTFilter();
    virtual TColumnTitleLx* NewTitle();
    // The interfaces the column answers for (the drop-down list's owner):
    // true with Obj set when it has IID, else false and Obj nil. No
    // reference counting: the column lives as long as its collection.
    virtual bool QueryInterface(const std::type_info& IID, void** Obj);
    int _AddRef() { return -1; }
    int _Release() { return -1; }
    // --- ILookupGridOwner
    void LookupGridFreeNotification(TComponent* AComponent) override;
    TCustomDBGridLx* LookupGrid() override { return DropDownListGrid(); }
    TDBLookupGridLxOptions LookupGridOptions() override;
    void SetLookupGridOptions(TDBLookupGridLxOptions Value) override;
    // The special row of the drop-down list changed: the list, when made,
    // takes a copy.
    virtual void DropDownSpecRowChanged();
    // A column made from a field moves its field along, so that the field
    // order (which default columns follow) keeps the new place.
    void SetIndex(int Value) override;

    // --- binding
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& v);
    TField* Field();
    virtual void SetField(TField* v);

    // --- appearance (assigned value or default)
    TAlignment Alignment();
    virtual void SetAlignment(TAlignment v);
    TAlignment DefaultAlignment();
    // Forgets every assigned setting (the title's too), frees the pick and
    // key lists and sets the button style back to automatic.
    virtual void RestoreDefaults();
    bool AlwaysShowEditButton() const;
    void SetAlwaysShowEditButton(bool v);
    bool AutoFitColWidth() const { return FAutoFitColWidth; }
    virtual void SetAutoFitColWidth(bool v);
    TColumnButtonStyleLx ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TColumnButtonStyleLx v);
    bool Checkboxes();
    void SetCheckboxes(bool v);
    TColor Color() const;
    void SetColor(TColor v);
    TColor DefaultColor() const;
    bool DblClickNextVal() const;
    void SetDblClickNextVal(bool v);
    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& v);
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int v) { FDropDownRows = v; }
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int v);
    const String& EditMask() const { return FEditMask; }
    void SetEditMask(const String& v);
    bool EndEllipsis() const;
    void SetEndEllipsis(bool v);
    TFont* Font();
    void SetFont(TFont* v);
    TFont* DefaultFont() const;
    void RefreshDefaultFont();
    bool HideDuplicates() const { return FHideDuplicates; }
    virtual void SetHideDuplicates(bool v);
    bool HighlightRequired() const;
    virtual void SetHighlightRequired(bool v);
    TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* v);
    double Increment() const { return FIncrement; }
    void SetIncrement(double v) { FIncrement = v; }
    TStrings* KeyList();
    void SetKeyList(TStrings* v);
    TTextLayout Layout() const;
    void SetLayout(TTextLayout v);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int v);
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int v);
    int NotInKeyListIndex() const { return FNotInKeyListIndex; }
    void SetNotInKeyListIndex(int v);
    TStrings* PickList();
    void SetPickList(TStrings* v);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    // The grid hears when the menu is freed and takes it from the column.
    void SetPopupMenu(TPopupMenu* v);
    bool ReadOnly();
    virtual void SetReadOnly(bool v);
    bool ShowImageAndText() const { return FShowImageAndText; }
    void SetShowImageAndText(bool v);
    int Tag() const { return FTag; }
    void SetTag(int v) { FTag = v; }
    bool TextEditing();
    void SetTextEditing(bool v);
    TColumnTitleLx* Title() const;
    void SetTitle(TColumnTitleLx* v) { Title()->Assign(v); }
    bool ToolTips() const;
    void SetToolTips(bool v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    bool WordWrap();
    virtual void SetWordWrap(bool v);
    // The reading direction: assigned, else the grid's.
    TBiDiMode BiDiMode() const;
    void SetBiDiMode(TBiDiMode v);
    // Right to left only where the system reads so; the alignment also
    // when the field's alignment may be mirrored.
    virtual bool UseRightToLeftAlignment() const;
    bool UseRightToLeftReading() const;
    UINT DrawTextBiDiModeFlagsReadingOnly() const;
    bool UseRightToLeftScrollBar() const;
    TColumnLxValues AssignedValues() const { return FAssignedValues; }
    // What each setting reads while it is not assigned.
    bool DefaultAlwaysShowEditButton() const;
    bool DefaultCheckboxes();
    bool DefaultDblClickNextVal() const;
    bool DefaultEndEllipsis() const;
    bool DefaultHighlightRequired() const;
    TTextLayout DefaultLayout() const;
    bool DefaultReadOnly();
    bool DefaultTextEditing();
    bool DefaultToolTips() const;
    bool DefaultWordWrap();

    // --- widths
    int Width();
    void SetWidth(int v) { ApplyWidth(v); }
    int DefaultWidth();
    // The width plus the grid's extra first-column width for the first
    // visible column.
    int FullWidth();
    // The width clamped to the limits, each used only when above 0; the
    // lower limit wins.
    int ColumnWidthInLimits(int AWidth) const;
    // The width a dragged border leaves: the upper limit when W is above
    // it, else the lower limit when W is below it (each used only when
    // above 0).
    int ClampWidth(int W) const;
    int EditButtonsWidth();
    // Is the data row taller than one text line of the column font?
    bool CurLineWordWrap(int RowHeight);

    // --- kind, texts, values
    TColumnLxType GetColumnType();
    String DisplayText();
    String EditText();
    int GetImageIndex();
    TCheckBoxState CheckboxState();
    void SetCheckboxState(TCheckBoxState v);
    void FillColCellParams(TColCellParamsLx* Params);
    virtual void GetColCellParams(bool EditMode, TColCellParamsLx* Params);
    // Whether the cell parameters are what FillColCellParams reads alone:
    // no handler and no column class that changes them in GetColCellParams
    // (the grid's own column classes do not).
    bool PlainCellParams() const;
    bool CanModify(bool TryEdit);
    bool IsTabStop();
    bool CanEditAcceptKey(QChar Key);
    String GetAcceptableEditText(const String& InputEditText);
    // Writes a new value: through OnUpdateData first, then into the field.
    void UpdateDataValues(const String& Text, const Variant& Value, bool UseText);
    void WriteFieldValue(const String& Text, const Variant& Value, bool UseText) {
        UpdateDataValues(Text, Value, UseText);
    }
    void SetNextFieldValue(double Step);
    // The column's edit mask and editor text for the current record.
    String ColumnEditMask();
    String ColumnEditText();
    bool CurrentCellTextEditing();
    // The grid's width optimisation for this column only.
    virtual void OptimizeWidth();

    // --- footers (DBGridLxFooters.cpp)
    TColumnFooterLx* Footer();
    void SetFooter(TColumnFooterLx* v) { Footer()->Assign(v); }
    TColumnFootersLx* Footers();
    void SetFooters(TColumnFootersLx* v);
    // Footers[Index] when the collection has it, else Footer.
    TColumnFooterLx* UsedFooter(int Index);
    // Every footer of the column registers its aggregate again.
    void EnsureSumValues();

    TGetColCellParamsEventLx OnGetCellParams;
    TColumnLxUpdateDataEvent OnUpdateData;
    // Grouping by this column: the key of the current record, and its text.
    TDBGridLxColumnGroupGetKeyValueEvent OnGroupGetKeyValue;
    TDBGridLxColumnGroupGetKeyValueAsTextEvent OnGroupGetKeyValueAsText;
    // The drop-down list grid's own events, kept by that grid: reading or
    // writing one makes the list grid.
    TCheckTitleLxBtnEvent OnDropDownBoxCheckButton();
    void SetOnDropDownBoxCheckButton(TCheckTitleLxBtnEvent v);
    TDrawColumnLxCellEvent OnDropDownBoxDrawColumnCell();
    void SetOnDropDownBoxDrawColumnCell(TDrawColumnLxCellEvent v);
    TGetCellLxParamsEvent OnDropDownBoxGetCellParams();
    void SetOnDropDownBoxGetCellParams(TGetCellLxParamsEvent v);
    TNotifyEvent OnDropDownBoxSortMarkingChanged();
    void SetOnDropDownBoxSortMarkingChanged(TNotifyEvent v);
    TTitleLxClickEvent OnDropDownBoxTitleBtnClick();
    void SetOnDropDownBoxTitleBtnClick(TTitleLxClickEvent v);
    TColumnLxNotInListEvent OnNotInList;
    TDBGridLxAdvDrawColumnDataEvent OnAdvDrawDataCell;

    // --- cell editor: extra buttons, drop-down settings, MRU list, button events
    TEditButtonsLx* EditButtons();
    void SetEditButtons(TEditButtonsLx* v);
    TColumnDropDownBoxLx* DropDownBox();
    void SetDropDownBox(TColumnDropDownBoxLx* v);
    // Opens the drop-down of the grid's cell editor when it shows.
    void DropDown();
    bool HasDropDownBox() const { return FDropDownBox != nullptr; }
    // Copies the cell editor's settings of another column.
    void AssignEditorParts(TColumnLx* Source);
    TMRUListLx* MRUList();
    void SetMRUList(TMRUListLx* v);
    // A written text goes into an active, self-adding MRU list while the
    // cell editor shows.
    void NoteMRUText(const String& Text);
    bool AutoDropDown() const;
    void SetAutoDropDown(bool v);
    bool DefaultAutoDropDown() const;
    bool DropDownSizing() const;
    void SetDropDownSizing(bool v);
    bool DefaultDropDownSizing() const;
    bool DropDownShowTitles() const;
    void SetDropDownShowTitles(bool v);
    bool DefaultDropDownShowTitles() const;
    std::function<void(TObject* Sender, bool& Handled)> OnButtonClick;
    std::function<void(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)> OnButtonDown;

    // --- row heights: the height the column's text needs in the readable record
    int CalcRowHeight();

    // --- hints
    TDBGridLxHintShowPauseEvent OnHintShowPause;
    TDBGridLxDataHintShowEvent OnDataHintShow;

    // --- the grid's bookkeeping
    bool FStored = false;
    int FInitWidth = 0;
    bool FNotInWidthRange = false;
    std::vector<bool> FCheckedDuplicates;

    // --- filter row (DBGridLxFilterRow.cpp)
    TSTColumnFilterLx* STFilter();
    void SetSTFilter(TSTColumnFilterLx* v);
    // Fills this column's filter list before the centre's default fill.
    TDBGridLxFillSTFilterListValuesEvent OnFillSTFilterListValues;

    // --- row-panel mode (DBGridLxRowPanel.cpp): the line the cell starts on
    // and the lines it spans; the placement inside the record's panel.
    int InRowLinePos() const { return FInRowLinePos < 0 ? 0 : FInRowLinePos; }
    void SetInRowLinePos(int v);
    int InRowLineHeight() const { return FInRowLineHeight < 1 ? 1 : FInRowLineHeight; }
    void SetInRowLineHeight(int v);
    struct TInRowPanelPlacement {
        int Left = 0, Top = 0, Width = 0, Height = 0;
        int DataCellLeft = 0, DataCellWidth = 0;
    };
    const TInRowPanelPlacement& RowPlacement() const { return FRowPlacement; }
    TInRowPanelPlacement FRowPlacement;
    int FInRowLinePos = 0;
    int FInRowLineHeight = 1;

    // The distinct values the filter list offers, until the data changes
    // state; from the filter's list data set, or the grid's memory table.
    std::shared_ptr<IMemTableDataFieldValueListLx> GetCurrentFieldValueList();

private:
    std::unique_ptr<TSTColumnFilterLx, TSTColumnFilterDeleterLx> FSTFilter;
    std::shared_ptr<IMemTableDataFieldValueListLx> FFieldValueList;

protected:
    friend class TDBGridColumnsLx;
    friend class TColumnTitleLx;
    friend class TCustomDBGridLx;
    friend class TColumnLxPropertyInterceptor;
    friend class TColumnFooterLx;
    friend class TSTColumnFilterLx;
    virtual void ApplyWidth(int v);
    void ColumnChanged(bool AllItems);
    TField* DefaultColumnField();
    void DefaultFontChanged();
    bool IsAssigned(TColumnLxValue v) const { return FAssignedValues.Contains(v); }
    bool LoadingGrid() const;

    TAlignment FAlignment = taLeftJustify;
    TColumnLxValues FAssignedValues;
    TColumnButtonStyleLx FButtonStyle = cbsAuto;
    bool FCheckboxes = false;
    TColor FColor = clWindow;
    bool FDblClickNextVal = false;
    String FDisplayFormat;
    int FDropDownRows = 7;
    String FEditMask;
    TField* FField = nullptr;
    String FFieldName;
    std::unique_ptr<TFont> FFont;
    bool FHideDuplicates = false, FHighlightRequired = false;
    TCustomImageList* FImageList = nullptr;
    // The grid paints the list's new pictures.
    std::unique_ptr<TChangeLink> FImageChangeLink;
    double FIncrement = 1.0;
    TTextLayout FLayout = tlTop;
    std::unique_ptr<TStrings> FKeyList;
    int FMaxWidth = 0, FMinWidth = 0;
    int FNotInKeyListIndex = -1;
    std::unique_ptr<TStrings> FPickList;
    TPopupMenu* FPopupMenu = nullptr;
    bool FReadonly = false;
    bool FShowImageAndText = false;
    int FTag = 0;
    bool FTextEditing = true;
    mutable std::unique_ptr<TColumnTitleLx> FTitle;
    bool FToolTips = false;
    bool FVisible = true;
    int FWidth = 0;
    bool FAlwaysShowEditButton = false;
    bool FAutoFitColWidth = true;
    int FDropDownWidth = 0;
    bool FEndEllipsis = false;
    bool FWordWrap = false;
    bool FFontRefreshing = false;
    // A digit of the column's font, and the font's average character,
    // once measured.
    struct TDigitWidth {
        int Width, Overhang, AverageWidth;
    };
    std::optional<TDigitWidth> FDigitWidth;
    const TDigitWidth& DigitWidth(TCustomDBGridLx* Grid);
    TBiDiMode FBiDiMode = bdLeftToRight;
    // footers, made on first use
    std::unique_ptr<TColumnFooterLx> FFooter;
    std::unique_ptr<TColumnFootersLx> FFooters;
    // cell editor parts, made on first use
    std::unique_ptr<TPersistent> FEditButtons, FDropDownBox, FMRUList;
    bool FAutoDropDown = false, FDropDownSizing = false, FDropDownShowTitles = false;

public:
    // --- lookup drop-down (DBGridLxEditorLookup.cpp)
    // The special row of the column's drop-down list, made on first use.
    TSpecRowLx* DropDownSpecRow();
    void SetDropDownSpecRow(TSpecRowLx* v);
    // The list fields the drop-down shows: the assigned ones, else the
    // field's lookup result field; empty without a field.
    String LookupDisplayFields();
    virtual void SetLookupDisplayFields(const String& v);
    String DefaultLookupDisplayFields();
    // The data set the drop-down lists: the drop-down box's list source's,
    // else the lookup field's own; none without either.
    TDataSet* DropDownListDataSet();
    // The column's drop-down list grid, named "DataList", made on first use
    // (none until the lookup grids are linked in).
    TCustomDBGridLx* DropDownListGrid();
    bool HasDropDownListGrid() const { return FDataList != nullptr; }
    // The current record's key is found in the drop-down list's data set.
    bool LookupKeyFound();

private:
    std::unique_ptr<TPersistent> FDropDownSpecRow;
    String FLookupDisplayFields;
    std::unique_ptr<TCustomDBGridLx> FDataList;

public:
    // --- cell editor picture (DBGridLxEditor.cpp): may change whether the
    // editor marks an empty required value (Sender is the editor).
    std::function<void(TObject* Sender, const String& Text, bool& DrawState)> OnCheckDrawRequiredState;
};

// The item class of the data grid's collection.
class TDBGridColumnLx : public TColumnLx {
public:
    explicit TDBGridColumnLx(TCollection* Collection) : TColumnLx(Collection) {}
};

// ---------------------------------------------------------------- column collection

class TDBGridColumnsLx : public TCollection {
public:
    TDBGridColumnsLx(TCustomDBGridLx* AGrid, TItemFactory ColumnFactory);
    TColumnLx* Add();
    TColumnLx* GetColumn(int Index) const { return static_cast<TColumnLx*>(Items(Index)); }
    TColumnLx* operator[](int Index) const { return GetColumn(Index); }
    // Writing an item copies the given column into it.
    void SetItems(int Index, TColumnLx* v) { GetColumn(Index)->Assign(v); }
    TCustomDBGridLx* Grid() const { return FGrid; }
    // csDefault while the columns come from the fields, csCustomized once
    // a column is defined in code.
    TDBGridColumnsState State() const;
    void SetState(TDBGridColumnsState v);
    TColumnLx* FindColumnByName(const String& Name) const;
    // Appends every column's Name, in order.
    void GetColumnNames(TStrings* List) const;
    bool ExistFooterValueType(TFooterValueType ValueType) const;
    // A column the grid made from a field: not stored with the form.
    TColumnLx* AddDefaultColumn();
    // One column per field of the data set, in field order.
    void AddAllColumns(bool DeleteExisting);
    void RestoreDefaults();
    void RebuildColumns();
    void Assign(TPersistent* Source) override;
    // The whole column set in the streamed-properties format
    // (platform/core/Filer.h), as the property "Columns" of one object.
    void SaveToStream(TStream* Stream);
    void SaveToFile(const String& FileName);
    // Replaces the columns by the stored ones. The stream is read whole
    // first: one that cannot be read leaves the columns as they were.
    void LoadFromStream(TStream* Stream);
    void LoadFromFile(const String& FileName);
    // Every column forgets its field (resolved again on demand).
    void ActiveChanged();
    void BeginUpdate() override;
    void EndUpdate() override;
    TColumnLx* GetNextTabColumn(TColumnLx* Column, bool Forward);
    TColumnLx* GetFirstTabColumn();
    TColumnLx* GetLastTabColumn();
    // --- row-panel mode (DBGridLxRowPanel.cpp)
    // Places every column's cell inside the record's panel, line by line.
    void RelayoutCellsInRowPanel();
    // Shares GridWidth line by line among the auto-fit columns in the
    // proportion of their widths.
    void FixupAutoFitColWidths(int GridWidth);
    // Scales every width by Denominator / Divisor so that both edges of
    // each panel cell keep their proportion; then places the cells again.
    void ScaleWidths(int Divisor, int Denominator);
    // Orders the columns as their panel cells lie: by left edge, then top,
    // hidden before visible.
    void SortColumnsByPlacement();
    // --- neighbours inside a row panel (DBGridLxRowPanelInput.cpp)
    // The nearest visible column on the same panel line to the left or
    // right (with CrossLines: on the lines above or below when the line
    // ends); the column itself when none.
    TColumnLx* GetNextHorzColumn(TColumnLx* ForColumn, bool GoForward, bool OnlyTabStops, bool CrossLines);
    // The nearest visible column above or below that overlaps the up/down
    // base column; the column itself when none.
    TColumnLx* GetNextVertColumn(TColumnLx* ForColumn, bool GoForward);
    TColumnLx* GetTopColumn(TColumnLx* Column);
    TColumnLx* GetBottomColumn(TColumnLx* Column);
    // Up and Down keep their horizontal place from this column.
    TColumnLx* UpDownBaseColumn() const;
    void SetUpDownBaseColumn(TColumnLx* Column);
    bool RowPanelTabsLeftToRight() const;
    TColumnLx* GetLastTabColumnInRowPanel();
protected:
    void Update(TCollectionItem* Item) override;
    // A column taken out of the set leaves the grid's group levels.
    void Notify(TCollectionItem* Item, int Action) override;
private:
    friend class TColumnLxMakingLock;
    TCustomDBGridLx* FGrid;
    // Inside Add: the collection announces the column once it is made.
    int FAddingColumns = 0;
    int FUpDownBaseColumnID = -1;  // by id: a deleted column leaves no dangling base
    // The collection's own batches (the grid's layout block holds one more).
    int FBatchUpdates = 0;
};

// ---------------------------------------------------------------- data link

class TGridDataLinkLx : public TDataLink {
public:
    explicit TGridDataLinkLx(TCustomDBGridLx* AGrid);
    ~TGridDataLinkLx() override;
    TCustomDBGridLx* Grid() const { return FGrid; }
    bool Modified() const { return FModified; }
    void Modified_() { FModified = true; }
    int FieldCount() const { return static_cast<int>(FFieldMap.size()); }
    TField* GetFields(int Index) const;
    // The place in the data set's fields of grid data column Index; -1
    // outside the map and for a name the data set lacks.
    int GetMappedFieldIndex(int Index) const;
    // Adds a field to the map; nullptr fields keep their place (sparse map).
    bool AddMapping(const String& FieldName);
    void ClearMapping();
    bool SparseMap() const { return FSparseMap; }
    void SetSparseMap(bool v) { FSparseMap = v; }
    // The data set makes its fields from definitions and every field is
    // mapped; true without a data set.
    bool UsesDefaultFieldLayout() const;
    bool GetDefaultFields() const { return UsesDefaultFieldLayout(); }
    void Reset();
    void UpdateData() override;
    // Controls switched off or on again: the columns resolve their fields
    // and value lists anew.
    void DataEvent(TDataEvent Event, std::intptr_t Info) override;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int Distance) override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void EditingChanged() override;
    void FocusControl(TField** Field) override;

private:
    friend class TCustomDBGridLx;
    TCustomDBGridLx* FGrid;
    std::vector<TField*> FFieldMap;
    bool FSparseMap = false;
    bool FModified = false;
    bool FInUpdateData = false;
    int FLayoutLock = 0;
    // The current record after the last change, activation or scroll.
    TBookmark FLastBookmark;
};

// ---------------------------------------------------------------- multi-level titles

class THeadTreeNode {
public:
    THeadTreeNode();
    THeadTreeNode(const String& AText, int AHeight, int AWidth);
    ~THeadTreeNode();
    THeadTreeNode* Child = nullptr;
    TColumnLx* Column = nullptr;
    bool Drawed = false;
    int Height = 0;
    int HeightPrn = 0;
    THeadTreeNode* Host = nullptr;
    THeadTreeNode* Next = nullptr;
    String Text;
    int VLineWidth = 0;
    int Width = 0;
    int WidthPrn = 0;
    int WIndent = 0;

    THeadTreeNode* Add(THeadTreeNode* AAfter, const String& AText, int AHeight, int AWidth);
    THeadTreeNode* AddChild(THeadTreeNode* ANode, const String& AText, int AHeight, int AWidth);
    bool Find(THeadTreeNode* ANode);
    int GetLevel() const;
    static int GetDepth(const THeadTreeNode* ANode) { return ANode ? ANode->GetLevel() : 0; }
    void FreeAllChild();
    void Union(THeadTreeNode* AFrom, THeadTreeNode* ATo, const String& AText, int AHeight);
    void CreateFieldTree(TCustomDBGridLx* AGrid);
    void DoForAllNode(const std::function<void(THeadTreeNode*)>& Proc);
};

struct TLeafCol {
    THeadTreeNode* FLeaf = nullptr;
    TColumnLx* FColumn = nullptr;
};

// Splits a caption into its levels at runs of "|"; empty words do not count.
// Position of word 2 (1-based) comes back in Word2Pos (0 when none).
std::vector<String> SplitTitleCaption(const String& Caption, int* Word2Pos = nullptr);

// ---------------------------------------------------------------- empty-data notice

class TGridEmptyDataInfoLx : public TPersistent {
public:
    explicit TGridEmptyDataInfoLx(TCustomDBGridLx* AGrid);
    ~TGridEmptyDataInfoLx() override;
    bool Active() const { return FActive; }
    void SetActive(bool v);
    String Text() const { return FText; }
    // The text, else the program's default text, else "Нет данных".
    String ShownText() const;
    void SetText(const String& v);
    TFont* Font() const { return FFont.get(); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool v);
    // The text is active and not empty, and the data set is open and empty.
    bool Showing() const;
    void SetFont(TFont* v);
    void Assign(TPersistent* Source) override;
    void PaintEmptyDataInfo();
    void RefreshDefaultFont();
private:
    TCustomDBGridLx* FGrid;
    bool FActive = false;
    String FText;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
};

extern String GridEmptyDataDefaultText;

// ---------------------------------------------------------------- scroll bar settings

enum TScrollBarVisibleModeLx { sbAlwaysShowLx, sbNeverShowLx, sbAutoShowLx };
enum TScrollBarKindLx { sbHorizontalLx, sbVerticalLx };

class TDBGridLxScrollBar : public TPersistent {
public:
    TDBGridLxScrollBar(TCustomDBGridLx* AGrid, TScrollBarKindLx AKind);
    void Assign(TPersistent* Source) override;
    TScrollBarKindLx Kind() const { return FKind; }
    bool Tracking() const { return FTracking; }
    void SetTracking(bool v) { FTracking = v; }
    bool Visible() const { return FVisibleMode != sbNeverShowLx; }
    void SetVisible(bool v);
    TScrollBarVisibleModeLx VisibleMode() const { return FVisibleMode; }
    void SetVisibleMode(TScrollBarVisibleModeLx v);
    bool SmoothStep() const { return FSmoothStep; }
    void SetSmoothStep(bool v);
    // Is a bar needed: always, never, or when the content does not fit.
    bool IsScrollBarShowing();
    // --- the external bar (DBGridLxExtScrollBar.cpp)
    ~TDBGridLxScrollBar() override;
    // A scroll bar elsewhere on the form serving instead of the grid's own
    // (not owned). Attaching a bar that another control follows raises.
    TScrollBar* ExtScrollBar() const { return FExtScrollBar; }
    void SetExtScrollBar(TScrollBar* v);
    void UpdateExtScrollBar();
    bool IsScrollBarVisible();
    // The bar's range, page, position and thumb position: of the external
    // bar when one is attached, else of the grid's window bar.
    bool GetScrollInfo(TScrollInfo& Info);
    // The external bar was freed: it is forgotten without being touched.
    void ExtScrollBarFreed();
protected:
    virtual void SmoothStepChanged() {}
    void ExtScrollBarScrolled(TWMScroll& Message);
    TCustomDBGridLx* FDBGridLx;
    TScrollBarKindLx FKind;
    bool FTracking = true;
    TScrollBarVisibleModeLx FVisibleMode = sbAutoShowLx;
    bool FSmoothStep = false;
    TScrollBar* FExtScrollBar = nullptr;
};

class THorzDBGridLxScrollBar : public TDBGridLxScrollBar {
public:
    explicit THorzDBGridLxScrollBar(TCustomDBGridLx* AGrid);
protected:
    void SmoothStepChanged() override;
};

class TVertDBGridLxScrollBar : public TDBGridLxScrollBar {
public:
    explicit TVertDBGridLxScrollBar(TCustomDBGridLx* AGrid) : TDBGridLxScrollBar(AGrid, sbVerticalLx) {}
protected:
    void SmoothStepChanged() override;
};

// The grid's line colours: the bright and dark lines of a flat grid and of
// themed 3-D titles.
class TDBGridhLineColorsLx : public TGridLineColorsLx {
public:
    explicit TDBGridhLineColorsLx(TCustomGridLx* AGrid) : TGridLineColorsLx(AGrid) {}
    TColor GetBrightColor() override;
    TColor GetDarkColor() override;
};

// Settings shared by every grid of the program.
extern int GridIncSearchTimeOut;    // 1500 ms
extern TColor GridIncSearchColor;   // yellow
extern TColor GridIncSearchFontColor;
// Keys of incremental search (start, next, previous match), of copying the
// previous record's value, of the find dialog and of a title's filter list.
extern TShortCut GridIncSearchShortCut, GridIncSearchNextShortCut, GridIncSearchPriorShortCut;
extern TShortCut GridPrevRecordValueShortCut, GridFindDialogShortCut, GridTitleFilterListShortCut;
// The key with its Shift, Ctrl and Alt is the (assigned) shortcut.
bool IsShortCutOf(TShortCut Cut, Word Key, TShiftState Shift);
extern bool GridBufferedPaintOff;

// ---------------------------------------------------------------- indicator title (DBGridLxCenter.cpp)

// The top-left cell: a button that pops up the grids' shared menu of
// visible columns and edit commands, and the program's own menu items.
class TDBGridLxIndicatorTitle : public TPersistent {
public:
    explicit TDBGridLxIndicatorTitle(TCustomDBGridLx* AGrid = nullptr) : FGrid(AGrid) {}
    bool TitleButton() const { return FTitleButton; }
    void SetTitleButton(bool v) { FTitleButton = v; }
    bool UseGlobalMenu() const { return FUseGlobalMenu; }
    void SetUseGlobalMenu(bool v) { FUseGlobalMenu = v; }
    TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
    // The grid hears when the menu is freed and takes it from the title.
    void SetDropdownMenu(TPopupMenu* v);
private:
    friend class TCustomDBGridLx;
    bool FTitleButton = false;
    bool FUseGlobalMenu = true;
    TPopupMenu* FDropdownMenu = nullptr;
    TCustomDBGridLx* FGrid = nullptr;
};

// ---------------------------------------------------------------- row panels and the row detail panel

enum TGridRowPanelNavKeysNavigationTypeLx { rpntRowToRowLx, rpntCellToCellLx };
enum TGridRowPanelTabNavigationTypeLx { rpntUpToDownPriorityLx, rpntLeftToRightPriorityLx };

// Row-panel mode: each record a panel of cells over several lines.
class TGridRowPanelLx : public TPersistent {
public:
    explicit TGridRowPanelLx(TCustomDBGridLx* AGrid) : FGrid(AGrid) {}
    bool Active() const { return FActive; }
    void SetActive(bool v);
    TGridRowPanelNavKeysNavigationTypeLx NavKeysNavigationType() const { return FNavKeysNavigationType; }
    void SetNavKeysNavigationType(TGridRowPanelNavKeysNavigationTypeLx v) { FNavKeysNavigationType = v; }
    TGridRowPanelTabNavigationTypeLx TabNavigationType() const { return FTabNavigationType; }
    void SetTabNavigationType(TGridRowPanelTabNavigationTypeLx v) { FTabNavigationType = v; }
    void Assign(TPersistent* Source) override;
private:
    bool FActive = false;
    TCustomDBGridLx* FGrid;
    TGridRowPanelNavKeysNavigationTypeLx FNavKeysNavigationType = rpntRowToRowLx;
    TGridRowPanelTabNavigationTypeLx FTabNavigationType = rpntUpToDownPriorityLx;
};

enum TRowDetailBevelKindLx { bkNoneLx, bkTileLx, bkSoftLx, bkFlatLx };
enum TRowDetailBevelEdgeLx { beLeftLx, beTopLx, beRightLx, beBottomLx };
using TRowDetailBevelEdgesLx = TSet<TRowDetailBevelEdgeLx, 8>;
using TRowDetailPanelEventLx = std::function<void(TCustomDBGridLx* Grid, bool& Can)>;

// The settings of the panel that opens under the current row.
class TRowDetailPanelLx : public TPersistent {
public:
    explicit TRowDetailPanelLx(TCustomDBGridLx* AGrid);
    bool Active() const { return FActive; }
    void SetActive(bool v);
    // The panel is open.
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    int Width() const { return FWidth; }
    void SetWidth(int v);
    int Height() const { return FHeight; }
    void SetHeight(int v);
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* v) { FActiveControl = v; }
    TRowDetailBevelEdgesLx BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(TRowDetailBevelEdgesLx v);
    int BevelInner() const { return FBevelInner; }
    void SetBevelInner(int v);
    int BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(int v);
    TRowDetailBevelKindLx BevelKind() const { return FBevelKind; }
    void SetBevelKind(TRowDetailBevelKindLx v);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int v);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    TColor Color() const;
    void SetColor(TColor v);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool v);
    // Copies Active only.
    void Assign(TPersistent* Source) override;
private:
    void Replace();
    TCustomDBGridLx* FGrid;
    bool FActive = false;
    bool FVisible = false;
    int FWidth = 0;
    int FHeight = 120;
    TWinControl* FActiveControl = nullptr;
    TRowDetailBevelEdgesLx FBevelEdges{beLeftLx, beTopLx, beRightLx, beBottomLx};
    int FBevelInner;  // TBevelCut
    int FBevelOuter;
    TRowDetailBevelKindLx FBevelKind = bkNoneLx;
    int FBevelWidth = 1;
    TBorderStyle FBorderStyle = bsSingle;
    TColor FColor;
    bool FParentColor = false;
};

// What the application answers to a record move: true when it moved (or,
// with CheckOnly, would move) the records.
using TGridMoveRecordsEventLx = std::function<bool(TObject* Sender, TBMListLx* BookmarkList, int ToRecNo,
                                                   int TreeLevel, bool CheckOnly)>;

// ---------------------------------------------------------------- the grid

using TDrawDataCellEvent =
    std::function<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TGetBtnLxParamsEvent = std::function<void(TObject* Sender, TColumnLx* Column, TFont* AFont,
                                                TColor& Background, TSortMarkerLx& SortMarker, bool IsDown)>;
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;

class TCustomDBGridLx : public TCustomGridLx, public IDBGridLxFeaturesSite,
                        public IInplaceEditHolderLx {
public:
    explicit TCustomDBGridLx(TComponent* AOwner);
    ~TCustomDBGridLx() override;

    // --- what the data set features ask of the grid (DBGridLxSearch.cpp)
    TDataSet* SiteDataSet() override { return DataSet(); }
    bool SiteSortLocal() override { return SortLocal(); }
    bool SiteSTFilterLocal() override { return STFilterLocal(); }
    std::vector<TSortMarkedFieldLx> SiteSortFields() override;
    bool SiteLocateText(const String& FieldName, const String& Text, int AOptions, TLocateTextDirectionLx Direction,
                        TLocateTextMatchingLx Matching, TLocateTextTreeFindRangeLx TreeFindRange) override;
    void SiteFillSTFilterListDataValues(TColumnLx* Column, TStrings* Items) override;
    void SiteExecuteFindDialog(const String& Text, bool Modal) override;
    TBMListLx* SiteSelectedRows() override;

    // --- data
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* v);
    TGridDataLinkLx* DataLink() const { return FDataLink.get(); }
    TDataSet* DataSet() const;
    int FieldCount() const;
    TField* Fields(int Index) const;
    TField* SelectedField();
    void SetSelectedField(TField* v);
    int SelectedIndex() const;
    void SetSelectedIndex(int v);
    // The column's cell becomes current, nothing else (SelectDataColumn's step).
    void MakeColumnCurrent(int v);

    // --- columns
    TDBGridColumnsLx* Columns() const { return FColumns.get(); }
    void SetColumns(TDBGridColumnsLx* v);
    TColumnDefValuesLx* ColumnDefValues() const { return FColumnDefValues.get(); }
    void SetColumnDefValues(TColumnDefValuesLx* v);
    const TColumnsLxList& VisibleColumns() const { return FVisibleColumns; }
    TColumnsLxList& SortMarkedColumns() { return FSortMarkedColumns; }
    // Rebuilds SortMarkedColumns from the columns' sort indexes.
    void SetSortMarkedColumns();
    TColumnLx* FindFieldColumn(const String& FieldName);
    TColumnLx* GetFieldColumns(const String& FieldName);
    THeadTreeNode* HeadTree() const { return FHeadTree.get(); }
    const std::vector<TLeafCol>& LeafFieldArr() const { return FLeafFieldArr; }
    virtual TDBGridColumnsLx* NewColumns();
    virtual void CollectDataSetFields(std::vector<TField*>& List);

    // --- options and appearance
    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions v);
    TDBGridLxOptions OptionsLx() const { return FOptionsLx; }
    void SetOptionsLx(TDBGridLxOptions v);
    TDBGridLxIndicatorOptions IndicatorOptions() const { return FIndicatorOptions; }
    void SetIndicatorOptions(TDBGridLxIndicatorOptions v);
    TDBGridLxAllowedOperations AllowedOperations() const { return FAllowedOperations; }
    void SetAllowedOperations(TDBGridLxAllowedOperations v) { FAllowedOperations = v; }
    TDBGridLxAllowedSelections AllowedSelections() const { return FAllowedSelections; }
    void SetAllowedSelections(TDBGridLxAllowedSelections v);
    TDBGridLxEditActions EditActions() const { return FEditActions; }
    void SetEditActions(TDBGridLxEditActions v) { FEditActions = v; }
    TEditButtonsShowOptionsLx EditButtonsShowOptions() const { return FEditButtonsShowOptions; }
    void SetEditButtonsShowOptions(TEditButtonsShowOptionsLx v);
    bool AutoFitColWidths() const { return FAutoFitColWidths; }
    void SetAutoFitColWidths(bool v);
    int MinAutoFitWidth() const { return FMinAutoFitWidth; }
    void SetMinAutoFitWidth(int v);
    int FrozenCols() const { return FFrozenCols; }
    void SetFrozenCols(int v);
    int ContraColCountProp() const { return FContraColCountProp; }
    void SetContraColCountProp(int v);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    bool DefaultDrawing() const { return FDBDefaultDrawing; }
    void SetDefaultDrawing(bool v);
    bool DrawGraphicData() const { return FDrawGraphicData; }
    void SetDrawGraphicData(bool v);
    bool DrawMemoText() const { return FDrawMemoText; }
    void SetDrawMemoText(bool v);
    TColor EvenRowColor() const { return FEvenRowColorAssigned ? FEvenRowColor : Color(); }
    void SetEvenRowColor(TColor v);
    TColor OddRowColor() const { return FOddRowColorAssigned ? FOddRowColor : Color(); }
    void SetOddRowColor(TColor v);
    TColor FooterColor() const { return FFooterColor; }
    // A colour or font of its own: the grid no longer takes its parent's.
    void SetFooterColor(TColor v);
    TFont* FooterFont() const { return FFooterFont.get(); }
    void SetFooterFont(TFont* v);
    int FooterRowCount() const { return FFooterRowCount; }
    void SetFooterRowCount(int v);
    TFont* TitleFont() const { return FTitleFont.get(); }
    void SetTitleFont(TFont* v);
    int TitleHeight() const { return FTitleHeight; }
    void SetTitleHeight(int v);
    int TitleLines() const { return FTitleLines; }
    void SetTitleLines(int v);
    TCustomImageList* TitleImages() const { return FTitleImages; }
    void SetTitleImages(TCustomImageList* v);
    bool UseMultiTitle() const { return FUseMultiTitle; }
    void SetUseMultiTitle(bool v);
    int VTitleMargin() const { return FVTitleMargin; }
    void SetVTitleMargin(int v);
    int RowHeight() const { return FNewRowHeight; }
    void SetRowHeight(int v);
    int RowLines() const { return FRowLines; }
    void SetRowLines(int v);
    bool RowSizingAllowed() const { return FRowSizingAllowed; }
    void SetRowSizingAllowed(bool v);
    TGridEmptyDataInfoLx* EmptyDataInfo() const { return FEmptyDataInfo.get(); }
    TDBGridLxScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
    TDBGridLxScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
    // The owned settings take over the given ones.
    void SetEmptyDataInfo(TGridEmptyDataInfoLx* v);
    void SetHorzScrollBar(TDBGridLxScrollBar* v);
    void SetVertScrollBar(TDBGridLxScrollBar* v);
    virtual TDBGridLxScrollBar* NewScrollBar(TScrollBarKindLx Kind);
    // The edit button under a point of a cell (relative to the cell): 0 the
    // default button, n the n-th of the column's buttons, -1 none.
    int EditButtonAt(int ACol, int ARow, TColumnLx* Column, int X, int Y);
    int HotTrackEditButton() const { return FHotTrackEditButton; }
    bool BufferedPaint() const { return FBufferedPaint; }
    void SetBufferedPaint(bool v) { FBufferedPaint = v; }
    // Lines of text in between rows when measuring word wrap.
    int Interlinear() const { return FInterlinear; }

    // --- the base grid's surface the grid's users see
    using TCustomGridLx::Col;
    using TCustomGridLx::ColCount;
    using TCustomGridLx::ContraColCount;
    using TCustomGridLx::FixedCols;
    using TCustomGridLx::FixedRows;
    using TCustomGridLx::FrozenColCount;
    using TCustomGridLx::ScrollBars;
    // A frozen column becomes current in place (the row kept, nothing
    // scrolled); any other goes the base grid's way.
    void SetCol(int v);
    using TCustomGridLx::CellBoundsRect;

    // --- rows, cells and records
    int IndicatorOffset() const { return FIndicatorOffset; }
    // No grid row stands before the titles: always 0. The title rows are
    // counted by TitleRowCount.
    int TitleOffset() const { return FTitleOffset; }
    int TopDataOffset() const { return TitleRowCount() + STFilterRowCount(); }
    virtual int TitleRowCount() const { return FOptions.Contains(dgTitles) ? 1 : 0; }
    // The filter row under the titles comes with the filter-row step.
    virtual int STFilterRowCount() const;
    TCellTypeLx GetCellType(int ACol, int ARow, int& AreaCol, int& AreaRow);
    // Grid column of a column index and back (-1 when not shown).
    int ColumnIndexToGridCol(int Index) const;
    int GridColToColumnIndex(int ACol) const;
    int DataToGridColumn(int DataCol) const { return DataCol + FIndicatorOffset; }
    int VisibleDataRowsCount();
    // The grid's data rows (footer rows excluded).
    int DataRowCount() const;
    TRect CellRect(int ACol, int ARow) { return CellBoundsRect(ACol, ARow); }
    // The client rectangle of the data cells.
    TRect DataRect();
    void InvalidateTitle();
    bool CanSelectType(TDBGridLxSelectionType SelectionType) const;
    // The record number of a data row, read without moving the data set; 0
    // while the link is inactive.
    int DataRowToRecNo(int DataRow);
    // The current record and its screen row, remembered and brought back.
    // Saves nest: each RestoreBookmark returns to the position of the latest
    // SaveBookmark not yet restored.
    void SaveBookmark();
    void RestoreBookmark();
    // The data box in grid coordinates: first and last data column and row.
    TGridRect DataBox();
    // The record of a data row is made readable without moving the data set
    // (the link's active buffer points at it); Leave gives the old one back.
    bool EnterInstantReadRow(int DataRow);
    void LeaveInstantReadRow();
    bool IsIndicatorColumnShown() const;
    int CalcIndicatorColWidth();
    int CalcStdDefaultRowHeight();
    int StdDefaultRowHeight() const { return FStdDefaultRowHeight; }
    int TitleRowHeight() const { return FTitleRowHeight; }
    int CalcHeadTreeHeights(THeadTreeNode* Node);
    bool IsUseMultiTitle() const { return FUseMultiTitle && !RowPanelActive(); }
    int ExtraFirstColumnWidth() const { return FExtraFirstColumnWidth; }

    // --- layout
    void BeginLayout();
    void EndLayout();
    bool TryBeginLayout();
    void EndLayoutWithoutRelayout();
    void LockUpdates();
    void UnlockUpdates();
    bool IsUpdateLocked() const { return FUpdateLock > 0; }
    virtual void RequestRelayout();
    // Posts the one deferred layout; EndOwnLayout: the caller's own layout
    // block ends here without a layout of its own.
    void PostDeferredRelayout(bool EndOwnLayout = false);
    virtual void InternalLayout();
    void UpdateColWidthsFromColumns();
    void UpdateRowCountAndHeights();
    void SyncCurrentRowWithDataSet();
    void UpdateVertScrollBarInfo();
    // Range, page and position of the vertical scroll bar for what is shown.
    virtual void CalcVertScrollInfo(TScrollInfo& Info);
    void UpdateHorzScrollBarInfo();
    virtual void MapDataLinkFields();
    int LayoutCount() const { return FLayoutCount; }

    // --- data link reactions
    virtual void LinkActiveChanged(bool Value);
    virtual void LinkDataSetChanged();
    virtual void LinkDataSetScrolled(int Distance);
    void LinkEditingChanged();
    void LinkRecordChanged(TField* Field);
    void LinkFocusControl(TField** Field);

    // --- editing
    // Writes the edit text of the selected column back into its field.
    void UpdateData();
    void ReloadInplaceEditor();
    bool CanEditCurrentCell();
    // Puts the data set into edit mode for the current field when it may be
    // changed (or the editor was made writable by the program); True when
    // the field may now take the editor's text.
    bool TryEditCurrentField();
    // The column Index may be modified and the grid edits at all.
    bool IsColumnEditable(int Index);
    // A lookup field changes through its key fields: all of them must.
    static bool IsFieldModifiable(TField* Field);
    bool IsDataEditable() const;
    bool CanModifyData() const;
    const String& EditText() const { return FEditText; }
    const Variant& EditKeyValue() const { return FEditKeyValue; }
    void SetEditKeyValue(const Variant& v) { FEditKeyValue = v; }

    // --- painting
    void DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumnLx* Column, TGridDrawState State);
    void DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);
    void DefaultDrawColumnDataCell(TGridCoord Cell, TGridCoord AreaCell, TColumnLx* Column, const TRect& AreaRect,
                                   TColCellParamsLx* Params);
    // True when it has filled the cell's background already.
    virtual bool CheckFillDataCell(TGridCoord Cell, TGridCoord AreaCell, TColumnLx* Column, const TRect& AreaRect,
                                   TColCellParamsLx* Params);
    virtual bool HighlightDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState AState,
                                        TColor& AColor, TFont* AFont);
    // The colours of a highlighted title, filter, indicator or footer cell;
    // True whenever Selected.
    virtual bool GetHighlightCellColors(int ACol, int ARow, int AreaCol, int AreaRow, TCellTypeLx CellType,
                                        TGridDrawState State, bool Selected, TColor& AColor, TFont* AFont);
    // Does the cell lie in the selection (Bookmark: the cell's record,
    // DataCol: its column's index)?
    virtual bool IsCellSelected(int ACol, int ARow, const TBookmark& Bookmark, int DataCol);
    // The focus is in the grid or in its cell editor.
    virtual bool IsGridOrEditorFocused();
    // The drawing style: the shared one unless another was set; nullptr
    // puts the shared one back.
    TDBGridLxStyle* Style() const { return FStyle; }
    void SetStyle(TDBGridLxStyle* v);
    void RestoreDefaultStyle();
    // The style is going: the grid falls back on the shared one (none when
    // the shared one goes).
    void StyleDestroyed(TDBGridLxStyle* AStyle);
    TGridCoord HotTrackCell() const { return FHotTrackCell; }
    bool IsCell3D(TCellTypeLx CellType, TGridDrawState State) const;
    // Is the cell drawn raised (fixed, footer, data or frozen 3-D options)?
    virtual bool IsCell3D(int ACol, int ARow, TGridDrawState State, const TRect& ARect);
    // Is the cell's background drawn by the platform theme or a custom style?
    virtual bool IsThemedCellDrawing(int ACol, int ARow, bool Is3D, TCellTypeLx CellType, TGridDrawState State,
                                     int AreaRow, int AreaCol);
    // The fill of a cell inside its edge: the themed fill, or inside the
    // flat or the raised 3-D edge.
    TRect FixedCellFillRect(const TRect& ARect, bool Is3D, bool Themed);
    // The column's leaf of the multi-line titles, nullptr without them.
    THeadTreeNode* TitleLeafOf(TColumnLx* Column) const;
    // With column lines, a leaf's own right edge is drawn and R gives it up.
    void DrawTitleLeafEdge(TRect& R, const TRect& ARect, THeadTreeNode* Leaf);
    bool IsThemedFixed3D();
    bool IsGridStateNormal() const;
    void PaintCellBackground(bool Themed, const TRect& FillRect, bool Down, bool Selected, const TRect& ThemeRect,
                             bool Is3D);
    // The explorer-like look of the base grid's alternate drawing style.
    void PaintThemedCellBackground(const TRect& ARect);
    // The check box's size centred in R (R unchanged where it is smaller).
    void CenterCheckBoxRect(TRect& R) const;
    // Does the neighbouring record (above or below data row AreaRow) show
    // the same text in the column?
    bool SameTextAsNeighbour(TColumnLx* Column, int AreaRow, bool Upward, const String& Text);
    void DrawRequiredStateMark(TColumnLx* Column, const TRect& FillRect, const String& Text, int AreaRow);
    // The typed search text in the search colours over the beginning of the
    // cell text, aligned as the column.
    void DrawInplaceSearchText(TColumnLx* Column, const TRect& ARect, int HMargin, int VMargin,
                               TColCellParamsLx* Params, bool WordWrap);
    void FireDrawColumnCell(const TRect& Rect, int AreaCol, TGridDrawState State, TColumnLx* Column);
    void FireDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);
    // The record being painted in the indicator lies in the selection.
    bool IsIndicatorRowSelected();
    // Kinds: 0 current record, 1 current and selected, 2 editing,
    // 3 inserting, 4 incremental search.
    virtual void DrawIndicatorMark(int Kind, int DX, int DY, const TRect& ARect);
    virtual void DrawDropDownSign(bool Light, const TRect& ARect);
    virtual void DrawFilterActiveSign(const TRect& ARect, bool Light);
    // A title or filter-row cell painted in one operation.
    // Nothing of the grid's own calls it: a descendant routes its titles
    // through it from its DrawTitleCell.
    virtual void DrawTitleCellDirect(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                     TGridDrawState State, TCellTypeLx CellType);
    // The sunken edge of a flat grid's border.
    virtual void PaintNonClientArea(TCanvas* ACanvas);
    virtual bool RequiresBufferedPaint();
    // The width of the in-title filter button of a title cell.
    int TitleFilterButtonWidth(const TRect& CellRect) const;
    // One cell button (Style: a TEditButtonStyleLx value), faded to
    // 100 - Level percent opacity; clipped to OuterRect.
    void PaintFadedCellButton(TColumnLx* Column, TCanvas* ACanvas, int Style, const TRect& ButtonRect,
                              const TRect& OuterRect, bool Pressed, bool Hot, bool AFlat, bool Active, TColor AColor,
                              TBitmap* Glyph, int Level, TCustomImageList* Images, int ImageIndex);
    // The filter row's editor is shown.
    bool FilterEditing() const;
    // The column whose filter list is open, -1 when none.
    int STFilterListColumn() const;
    std::function<void(TObject* Sender, int DataCol, int Row, TColumnLx* Column, const TRect& Rect,
                       TGridDrawState State)>
        OnDrawFooterCell;
    TColor FixedLineColor() const { return FFixedLineColor; }
    // The last paint pass's notes, for the window tests.
    int PaintedDataCells() const { return FPaintedDataCells; }

    // --- right-to-left output: the canvas is mirrored while the grid paints
    void SetCanvasMirrored(bool Mirrored);

    // --- events
    TDrawColumnLxCellEvent OnDrawColumnCell;
    TDrawDataCellEvent OnDrawDataCell;
    TGetCellLxParamsEvent OnGetCellParams;
    TGetBtnLxParamsEvent OnGetBtnParams;
    TDBGridLxAdvDrawColumnDataEvent OnAdvDrawDataCell;
    TNotifyEvent OnColWidthsChanged;
    TMovedEvent OnColumnMoved;
    TNotifyEvent OnSelectionChanged;
    TDBGridLxClickEvent OnCellClick;
    TDBGridLxClickEvent OnTitleClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;

    // --- stand-ins of later steps: selection, sorting, footers, filter row
    // Sort-marking hook (DBGridLxMouse.cpp): the grid's event; the default
    // sorting comes with the sorting step.
    virtual void FireSortMarkingChanged();
    void FireSelectionChanged();
    // Hook into the selection: AreaCol is an index into Columns.
    bool IsDataCellSelected(int AreaCol, const TBookmark& Bookmark);
    void StopInplaceSearch();

    // --- sorting (DBGridLxSort.cpp)
    // Asks the data set's features to sort locally (their Sort text).
    bool SortLocal() const { return FSortLocal; }
    void SetSortLocal(bool v) { FSortLocal = v; }
    // A marking with Ctrl held is going on and not applied yet.
    bool SortMarking() const { return FSortMarking; }
    virtual void DefaultApplySorting();
    virtual void FireTitleBtnClick(int DataCol, TColumnLx* Column);
    // What a click released over a column's title button does: the event
    // (with the column's place among the shown ones), the next marker (kept
    // with the others while Ctrl is held) and, without Ctrl, the sort at once.
    void TitleButtonClick(TColumnLx* Column, bool CtrlHeld);
    // Ctrl released or the focus gone: a marking in progress is applied once.
    void EndSortMarking();
    TNotifyEvent OnSortMarkingChanged;
    TTitleLxClickEvent OnTitleBtnClick;

    // --- behaviour centre and filter (DBGridLxCenter.cpp)
    // The shared centre unless another one was set.
    TDBGridLxCenter* Center() const;
    void SetCenter(TDBGridLxCenter* v);
    virtual void DefaultApplyFilter();
    // The filter row's conditions: one entry per filtered column (the filter
    // row fills them; none without it).
    void CollectSTFilterColumns(std::vector<TSTFilterColumnLx>& List, bool UseFieldOrigin) override;
    virtual bool STFilterLocal() const;
    virtual bool STFilterInstantApply() const;

    // --- filter row (DBGridLxFilterRow.cpp)
    TSTDBGridLxFilter* STFilter() const;
    // Has the data set filtered by every column's condition; the left
    // column and the view come back even when the data set refuses.
    void ApplyFilter();
    // Ends filter editing and empties every column's condition; does not apply.
    void ClearFilter();
    // The condition text a column's filter cell shows.
    String FilterCellText(int Index);
    TNotifyEvent OnApplyFilter;
    virtual void DefaultFillSTFilterListValues(TColumnLx* Column, TStrings* Items);
    // A cell click without the grid's own handler goes to the centre.
    void DefaultCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X,
                               int Y) override;
    // A column's cell of the filter row: its condition in blue on a window
    // colour tinted toward the fixed colour, and the drop-down button.
    virtual void DrawSTFilterCell(TColumnLx* Column, const TRect& ARect, TGridDrawState State);
    // Filter-edit mode: the filter row's editor on a column's filter cell
    // (data column Index); the condition follows the typing, Enter applies.
    void StartFilterEdit(int Index);
    // Leaves filter-edit mode (the editor's text is stored first; a text
    // the parser refuses keeps the editor where it is).
    void StopFilterEdit();
    void SetFilterEditActive(bool Start);
    void HideFilterEdit();
    virtual bool CanShowFilterEdit();
    void StoreCurrentFilterEditText();
    // The editor's text into the condition of column Index (the parser's
    // refusal propagates).
    virtual void StoreFilterEditText(int Index);
    // Places the editor over its cell; with Reset it is set up for the
    // column again (text, list, sizes) and takes the focus.
    void UpdateFilterEdit(bool Reset = false);
    virtual void SetupFilterEditForColumn(int Index);
    virtual TInplaceFilterEditLx* NewFilterEdit();
    TInplaceFilterEditLx* FilterEdit() const { return FFilterEdit; }
    int FilterCol() const { return FFilterCol; }
    bool FilterEditMode() const { return FFilterEditMode; }
    // A filter list's items: the grid's, the column's and the centre's
    // events in turn, then, unless one set Processed, the default fill;
    // Width grows to the widest command; every value is unticked.
    void FillSTFilterListItems(TSTColumnFilterLx* Filter, TStrings* Items, int& Width, TPopupListboxLx* ListControl);
    // The values of the condition ticked in a filled list.
    void SyncListCheckStates(TSTColumnFilterLx* Filter, TStrings* Items);
    TDBGridLxFillSTFilterListValuesEvent OnFillSTFilterListValues;
    // The find window for this grid, through the centre.
    void ExecuteFindDialog(const String& Text, bool Modal);
    // Does the column (data index) show a filter cell; is Row the filter row.
    bool IsFilterCellShown(int Index) const;
    bool IsSTFilterRowCell(int Row) const;
    // Conditions in the titles: the list under a column's title.
    void ShowInTitleFilterList(TColumnLx* Column);
    // Hides it; with Apply its current entry is carried out.
    void HideInTitleFilterList(bool Apply);
    TPopupListboxLx* InTitleFilterListbox() const;
    bool InTitleFilterListboxVisible() const;
    TColumnLx* InTitleFilterListboxColumn() const;
    // The filter list a person sees now: the editor's or a title's.
    TPopupListboxLx* STFilterListbox() const;
    bool STFilterListVisible() const;
    // A grouping-panel level using the title list (cleared when it hides).
    TObject* FInTitleFilterListboxGroupLevel = nullptr;

    // The grid as the host of its filter editor.
    bool EditorCanModify(TWinControl* Editor) override;
    void GetEditorMouseDownInfo(TPoint& ScreenPos, Cardinal& Time) override;
    void EditorWndProc(TWinControl* Editor, TMessage& Message) override;
    void EditorKeyDown(TWinControl* Editor, Word& Key, TShiftState Shift) override;
    void EditorKeyPress(TWinControl* Editor, WideChar& Key) override;
    void EditorKeyUp(TWinControl* Editor, Word& Key, TShiftState Shift) override;

protected:
    void MoveFilterEdit(bool Forward);
    void MoveFilterEditToEnd(bool Last);
    // A press on the filter row: editing starts on the cell and a left press
    // goes on to the editor. False when the press is not on a filter cell.
    bool MouseFilterRowPress(TMouseButton Button, int X, int Y, TGridCoord Cell);
    // While the title list shows, the grid's keys are its keys.
    bool InTitleFilterListKeyDown(Word& Key, TShiftState Shift);
    bool InTitleFilterListKeyPress(WideChar& Key);

public:
    // --- search (DBGridLxSearch.cpp)
    // Text search through the data set's features, else the grid's own
    // column search.
    // Direction and Matching take the values of the add-ons' text search
    // enumerations (ltd..., ltm...).
    // TreeFindRange: a TLocateTextTreeFindRangeLx, all branches by default.
    virtual bool LocateText(const String& FieldName, const String& Text, int AOptions, int Direction, int Matching,
                            int TreeFindRange = 0);
    // Incremental search: typed characters gather into a text looked for
    // at the beginning of the current column's cells; a character that
    // matches nothing is dropped. TimeOut in ms, -1 never.
    bool InplaceSearching() const { return FInplaceSearching; }
    const String& InplaceSearchText() const { return FInplaceSearchText; }
    void StartInplaceSearch(const String& ss, int TimeOut, int Direction);
    // The search's time-out timer; nullptr before the first search.
    TTimer* InplaceSearchTimer() const { return FInplaceSearchTimer; }
    // Ctrl+F, and in search mode Enter, Esc, F2, Ctrl+(Shift+)Enter and
    // Backspace; true when the key was used.
    bool HandleInplaceSearchKeyDown(Word& Key, TShiftState Shift);
    // The character being handled by the grid's character message (empty
    // outside it).
    const String& GetCompleteKeyPress() const { return FCompleteKeyPress; }
    TDBGridLxIndicatorTitle* IndicatorTitle();
    // A press on the indicator title: the centre's handler, by default the
    // grid's event or its menu popped up under the cell.
    void IndicatorTitleMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DefaultIndicatorTitleMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    TGridLxCellMouseEvent OnIndicatorTitleMouseDown;
    // The edit commands of the indicator-title menu; none is offered until
    // the clipboard commands come (select all with multi-selection).
    virtual bool IsEditActionAvailable(TDBGridLxEditAction Action);
    virtual void RunEditAction(TDBGridLxEditAction Action);
    // The edit commands of menus and tool bars reach the focused grid here.
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;
    // The indicator title shows pressed while its menu is open.
    bool IndicatorTitleDown() const { return FIndicatorTitleDown; }

    // --- what the user's clicks and keys reach (DBGridLxInput.cpp)
    // The indicator-title menu: the grid's event, else the centre's menu.
    std::function<void(TCustomDBGridLx* Grid, TPopupMenu*& PopupMenu)> OnBuildIndicatorTitleMenu;
    void FireBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu);
    virtual void DefaultBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu);
    // May a column's title act as a button now (Enabled comes in as the
    // title's own setting)?
    TCheckTitleLxBtnEvent OnCheckButton;
    virtual void FireCheckButton(int ACol, TColumnLx* Column, bool& Enabled);
    TNotifyEvent OnTopLeftChanged;
    // Repaints the indicator cell of the current record.
    void InvalidateIndicatorRow();
    // Whole rows are selected and shown so in a focused grid.
    virtual bool IsFocusedRowSelectMode();
    // Repaints what the selection covers and the current row, and notes
    // whether the selection shows as active.
    virtual void RepaintSelection();
    bool SelectionActive() const { return FSelectionActive; }
    // The detail panel's keys: shows it (when the record may have one) and
    // puts the focus on its first control.
    void FocusRowDetailPanel();

    // --- footers (DBGridLxFooters.cpp)
    TDBGridLxSumList* SumList();
    void SetSumList(TDBGridLxSumList* v);
    // The text of footer row Row (0-based) of a column.
    virtual void GetFooterValue(int Row, TColumnLx* Column, String& Text);
    virtual void FireGetFooterParams(int DataCol, int Row, TColumnLx* Column, TFont* AFont, TColor& Background,
                                     TAlignment& Alignment, TGridDrawState State, String& Text);
    void DefaultDrawFooterCell(const TRect& Rect, int DataCol, int Row, TColumnLx* Column, TGridDrawState State);
    void InvalidateFooter();
    std::function<void(TObject* Sender, int DataCol, int Row, TColumnLx* Column, TFont* AFont, TColor& Background,
                       TAlignment& Alignment, TGridDrawState State, String& Text)>
        OnGetFooterParams;
    TNotifyEvent OnSumListRecalcAll;
    TNotifyEvent OnSumListAfterRecalcAll;

    // --- column width optimisation (DBGridLxOptimize.cpp)
    void OptimizeColsWidth(const TColumnsLxList& ColumnsList);
    void OptimizeAllColsWidth();
    // After a double click on Column's title edge: the selected columns (all
    // with every cell selected) and Column, in one walk over the records.
    void OptimizeSelectedColsWidth(TColumnLx* Column);

    // --- cell editor
    TDBGridInplaceEdit* CellEditor() const;
    void SetEditTextValue(const String& v) {
        FEditText = v;
        FEditTextCol = Col();
        FEditTextPanelCol = -1;
    }
    // The cell editor as the options and the filter editor want it: shown
    // with dgAlwaysShowEditor while no condition is being edited, else gone.
    void RestoreCellEditorState();
    std::function<void(TObject* Sender)> OnEditButtonClick;
    void FireEditButtonClick() { if (OnEditButtonClick) OnEditButtonClick(this); }

    // --- data row heights
    std::function<void(TObject* Sender, int& RowHeight)> OnGetRowHeight;
    virtual int CalcDataRowHeight(int DataRow);
    virtual int CalcCurrentRecordRowHeight();
    virtual void ApplyDataRowHeight(int DataRow);
    virtual void UpdateAllGridDataRowHeights();
    virtual void UpdateAllDataRowHeights();
    int AddExtraFirstColumnWidth(TColumnLx* Column, int Width);
    int SubtractExtraFirstColumnWidth(TColumnLx* Column, int Width);
    // 18 pixels per active group level while grouping works.
    void UpdateExtraFirstColumnWidth();

    // --- cell hints and tool tips
    TDBGridLxHintShowPauseEvent OnHintShowPause;
    TDBGridLxDataHintShowEvent OnDataHintShow;
    void DefaultFillDataHintShowInfo(TPoint CursorPos, TGridCoord Cell, TDBGridLxDataHintParams& Params,
                                     TColumnLx* Column);
    virtual void FireGetCellParams(TColumnLx* Column, TFont* AFont, TGridDrawState State, TColor& Background);
    String CellHintText(TColumnLx* Column);
    // The column and cell rectangle a hint at client point P is about (in
    // row-panel mode the panel's column under the point) and the kind of
    // cell; false outside the data columns or without a column there.
    bool HintCellAt(TPoint P, TGridCoord& Cell, TColumnLx*& Column, TRect& R, TCellTypeLx& Kind, int& AreaRow);
    TFont* HintFont();

    // --- focus exit, the previous record's value, the find dialog
    void SetValueFromPrevRecord();
    virtual bool IsFindDialogShowAsModal() { return true; }
    // The cell editor is always shown: dgAlwaysShowEditor while the filter
    // row is not being edited.
    virtual bool IsAlwaysShowEditorActive() { return FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode; }
    // The find window over the grid, through the centre (or without one the
    // program's find executor).
    void ExecuteFindDialog(const String& Text, const String& FieldName, bool Modal);

    // --- selection (DBGridLxSelection.cpp)
    TDBGridLxSelection* Selection();
    TBookmarkListLx* SelectedRows();
    void ClearSelection();
    void ClearSelectionIfOption();
    void SelectAll();
    TDBGridLxState DBGridLxState() const { return FDBGridLxState; }

    // --- keyboard (DBGridLxKeys.cpp)
    // Moves the data set by records; the distance moved comes back.
    int MoveBy(int Distance);
    void SelectionMoveBy(bool Select, int Distance, bool RowsMode, bool ToEnd);
    void SelectDataColumn(int ACol, int Direction, bool ExtendRect);
    // Asks before deleting; false when the user refuses.
    bool ConfirmDeleteRecords();
    void DataInsert();
    void DataAppend();
    // Insert or Append as the grid starts them (its own new record).
    void StartRecordFromGrid(bool Append);
    // Whether the clipboard commands may run now (DBGridLxClipboard.cpp).
    bool CheckCopyAction();
    bool CheckPasteAction();
    bool CheckCutAction();
    bool CheckDeleteAction();
    bool CheckSelectAllAction();
    void CopyToClipboard();
    void PasteFromClipboard();
    void CutToClipboard();
    void DeleteGridSelection();
    // Ctrl+V and Shift+Insert: the clipboard's text into a running search,
    // else a paste when the grid allows it.
    void PasteKey();
    // The find command of the keyboard: no text, no field.
    void ExecuteFindDialog() { ExecuteFindDialog(String(), String(), IsFindDialogShowAsModal()); }

    // --- layout storage (DBGridLxLayoutStorage.cpp); restore parameters as
    // bit sets: column order 1, widths 2, sort markers 4, visibility 8,
    // drop-down rows 16, drop-down width 32, row-panel placement 64; the
    // grid variants put the row height at bit 4 and shift the rest up.
    // Widths, heights and drop-down sizes a stored layout or column set may
    // hold; beyond this they are damage, not a user's layout (the grid adds
    // widths up, and a sum past the integer range would go wrong).
    static constexpr int MaxStoredExtent = 100000;
    void SaveColumnsLayoutIni(const String& IniFileName, const String& Section, bool DeleteSection);
    void RestoreColumnsLayoutIni(const String& IniFileName, const String& Section, int RestoreParams);
    void SaveColumnsLayout(TCustomIniFile* ACustIni, const String& Section);
    void RestoreColumnsLayout(TCustomIniFile* ACustIni, const String& Section, int RestoreParams);
    void SaveGridLayoutIni(const String& IniFileName, const String& Section, bool DeleteSection);
    void RestoreGridLayoutIni(const String& IniFileName, const String& Section, int RestoreParams);
    void SaveGridLayout(TCustomIniFile* ACustIni, const String& Section);
    void RestoreGridLayout(TCustomIniFile* ACustIni, const String& Section, int RestoreParams);

    // --- grid timer and auto-scroll (DBGridLxMouse.cpp)
    void StartGridTimer(int Interval);
    void StopGridTimer();
    bool GridTimerActive() const { return FTimerActive; }
    // The interval the timer runs at (a 0 ms one at 10 ms).
    int GridTimerRunInterval() const { return FTimerRunInterval; }
    virtual void AutoScrollWhileSelecting();

    // --- sizing zones (DBGridLxMouse.cpp)
    void DetectFrozenColSizing(int X, int Y, int& SizingOfs, int& SizingPos, int& Index, TDBGridLxState& State);
    bool IsFrozenColSizingPoint(int X, int Y);
    void XorFrozenSizingLine();
    bool IsColumnSelectZone(int X, int Y);
    bool IsOnLeafTitle(TGridCoord Cell, int Y);
    // The cursors over the column-select strip of a title and over the
    // indicator of a record (the grid's cursor resources when present).
    static TCursor ColumnSelectCursor();
    static TCursor RowSelectCursor(bool RightToLeft);

    // --- row panels, the row detail panel and record moving
    // (DBGridLxRowPanel.cpp, DBGridLxDetail.cpp, DBGridLxMoveRecords.cpp)
    TGridRowPanelLx* RowPanel();
    void SetRowPanel(TGridRowPanelLx* v);
    bool RowPanelActive() const { return FRowPanel && FRowPanel->Active(); }
    virtual int InRowPanelLineHeight();
    int GridMasterCellWidth() const { return FGridMasterCellWidth; }
    int GridMasterCellHeight() const { return FGridMasterCellHeight; }
    // The base grid's current column: in row-panel mode the panel's own
    // column, whichever cell inside it holds the cursor.
    int OriginCol() const { return Col(); }
    void SetOriginCol(int v) { SetCol(v); }
    // The column whose cell holds a point of the record's panel (panel
    // pixels); nullptr when none.
    TColumnLx* GetColumnInRowPanelAtPos(TPoint InCellPos, bool IsTitleTypeCell);
    // The point P of the client area as a place inside the record panel cell
    // Cell (the panel scrolled sideways, mirrored right to left).
    TPoint RowPanelPointAt(const TRect& Cell, TPoint P);
    TColumnLx* GetCellRectInRowPanelAtPos(TPoint InCellPos, TRect& ACellRect, bool IncludeLines);
    // The column (collection index) holding the cursor inside the panel.
    int InRowPanelCol() const { return FInRowPanelCol; }
    void SetInRowPanelCol(int Index);
    void ScrollToInRowPanelColumn(int Index);
    virtual void DrawRowPanelTitleCell(int ACol, int ARow, const TRect& R, TGridDrawState State);
    virtual void DrawRowPanelDataCell(int ACol, int ARow, const TRect& R, TGridDrawState State);
    virtual void DrawRowPanelFooterCell(int ACol, int ARow, const TRect& R, TGridDrawState State);
    // Moving a column inside the panel by its title.
    virtual void StartColumnMoveInRowPanel(TShiftState Shift, int X, int Index, int Y);
    virtual void StartColumnMove(TShiftState Shift, int X, const TRect& Rect, int Index, int Y);
    virtual void TrackColumnMove(TShiftState Shift, int X, int Y);
    virtual void FinishColumnMove(TShiftState Shift, int X, bool Apply, int Y);
    bool ColumnMovingInRowPanel() const { return FRowPanelColMoving; }
    int ToMoveColumnIndex() const { return FToMoveColumnIndex; }
    int ToMoveInRowLinePos() const { return FToMoveInRowLinePos; }

    TRowDetailPanelLx* RowDetailPanel();
    void SetRowDetailPanel(TRowDetailPanelLx* v) { RowDetailPanel()->Assign(v); }
    // The container of the window's controls shown in the open panel.
    TRowDetailPanelControlLx* RowDetailData();
    void UpdateRowDetailPanelPlacement();
    virtual int DrawRowDetailPanelArea(int DataRow, const TRect& Rect, TGridDrawState State);
    virtual bool IsMouseOnRowDetailButton(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual bool IsPointInRowDetailButton(int X, const TRect& CellRect, TColumnLx* Column);
    TRowDetailPanelEventLx OnRowDetailPanelShow;
    TRowDetailPanelEventLx OnRowDetailPanelHide;
    TRowDetailPanelEventLx OnCheckRowHaveDetailPanel;
    bool ShowIndicatorTitleDropDownSign() const { return FIndicatorTitleDropDownSign; }
    void SetShowIndicatorTitleDropDownSign(bool v);

    TGridMoveRecordsEventLx OnMoveRecords;
    virtual bool CanBeginRowMoving(int SourRow, int DestRow, TPoint Pt) { return true; }
    virtual int CalcRowMovingLeftBound(int Row, TPoint Pt, int& Level);
    virtual bool TryBeginRowMoving(int X, int Y, bool TestOnly);
    virtual bool FireMoveRecords(TBMListLx* BookmarkList, int DataRow, int TreeLevel, bool CheckOnly);
    virtual bool MoveRowsTo(int DataRow, int TreeLevel, bool CheckOnly);
    virtual void EndRowMoving(int X, int Y, bool Accept);
    // One step of the drag (the grid timer's tick): follows the mouse and
    // scrolls when it is outside the data rows.
    virtual void CalcRowMovingTarget();
    virtual bool DefaultMoveDataRows(TBMListLx* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly);
    bool RowMoving() const { return FDBGridLxState == dgsRowMoving; }
    int MoveRowSour() const { return FMoveRowSour; }
    int MoveRowDest() const { return FMoveRowDest; }
    // The part of a cell that shows the value: in row-panel mode the
    // current in-panel cell, without the detail button and the open panel.
    TRect CellDisplayRect(int ACol, int ARow) override;

protected:
    // --- the base grid's contract
    void PaintCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    void Paint() override;
    void ColWidthsUpdated() override;
    void ColumnRelocated(int FromIndex, int ToIndex) override;
    void ActivateCell(int ACol, int ARow, bool MoveAnchor) override;
    String GetCellEditText(int ACol, int ARow) override;
    String GetCellEditMask(int ACol, int ARow) override;
    void AcceptCellEditText(int ACol, int ARow, const String& Value) override;
    bool IsEditorShowAllowed() override;
    bool IsEditModifyAllowed() override;
    bool IsEditCharAccepted(WideChar Key) override;
    int GetEditorMaxLength() override;
    void StoreEditorText() override;
    void LeaveEditorMode() override;
    // Filter editing ends first.
    void EnterEditorMode() override;
    // In row-panel mode the editor follows the current cell inside the panel.
    void SyncInplaceEditor() override;
    void QueryCellBorder(int ACol, int ARow, TGridCellBorderTypeLx BorderType, bool& IsDraw, TColor& BorderColor,
                         bool& IsExtent) override;
    bool IsCellHotTracked(int ACol, int ARow) override;
    void UpdateHotTrackCell(int X, int Y) override;
    TGridLineColorsLx* NewGridLineColors() override;
    bool IsHorzPixelScroll() override;
    bool IsVertPixelScroll() override;
    void RowHeightsUpdated() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void WMVScroll(TWMScroll& Message) override;
    void WMSize(TWMSize& Message) override;
    void WndProc(TMessage& Message) override;
    void CreateWnd() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMFontChanged(TMessage& Message) override;
    // After reading from a stream: auto-fit shares, sort list, layout.
    void Loaded() override;
    // The extra streamed properties "Columns" and "DesignInfoCollection".
    void DefineProperties(TFiler* Filer) override;
    // Streams the row-detail container as the grid's only child, and reads
    // it back into the grid's own one.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void ReadComponentState(TReader* Reader) override;
    // cell editor
    TInplaceEdit* NewInplaceEditor() override;
    // hints: true when the message was a hint request the grid answered
    bool HandleHintMessage(TMessage& Message);
    void CMHintShowPause(TMessage& Message);
    void CMHintShow(TCMHintShow& Message) override;
    // focus exit
    void DoExit() override;

    // --- keys, mouse, timer and window messages (DBGridLxKeys.cpp, DBGridLxMouse.cpp)
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMTimer(TWMTimer& Message) override;
    void WMKillFocus(TWMKillFocus& Message) override;
    void CMWantSpecialKey(TWMKey& Message) override;
    void WMChar(TWMKey& Message) override;
    void KeyPress(WideChar& Key) override;
    void CancelGridState() override;
    void WMEraseBkgnd(TMessage& Message) override;
    void WMHScroll(TWMScroll& Message) override;
    void WMSetCursor(TWMSetCursor& Message) override;
    void WMSetFocus(TWMSetFocus& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    // The cell editor's typing reaches its own reaction; other children's
    // text changes go back to them.
    void WMCommand(TWMCommand& Message) override;
    // An open list of the cell editor keeps the wheel; the filter editor
    // and the title filter list take it while they are open.
    void WMMouseWheel(TWMMouseWheel& Message) override;
    // No cell stays hot once the mouse has gone.
    void CMMouseLeave(TMessage& Message) override;
    // Buttons are drawn anew in the new colours.
    void CMSysColorChange(TMessage& Message) override;
    // The selection, and buttons shown only while the grid is active,
    // follow the focus coming or going.
    void RepaintFocusState();
    // A right-button release over a column's cells shows the column's menu.
    void DefaultHandler(TMessage& Message) override;
    // The grid's own menu: at the current cell when asked from the
    // keyboard; a column with a menu of its own shows that one instead.
    void WMContextMenu(TWMContextMenu& Message) override;
    // The auto-popup menu of the column whose cell holds the point, if any.
    TPopupMenu* ColumnMenuAt(TPoint At);
    void ReleaseMouseForMenu();
    // Up into the filter row; the detail panel's and the tree's keys (true
    // when the key was used).
    bool KeyUpIntoFilterRow(Word& Key, TShiftState Shift);
    bool KeyDetailPanel(Word& Key, TShiftState Shift);
    // The data set browses: typed characters may search.
    bool IsSearchTypingState();
    bool IsSearchTypingWanted();
public:
    // The grid (or its cell or filter editor) has the focus, or takes it
    // when it may; false when it could not.
    bool TryTakeFocus();
    // Whether the grid takes the focus to act on a scroll bar.
    bool AcquireFocus() const { return FAcquireFocus; }
    void SetAcquireFocus(bool v) { FAcquireFocus = v; }
protected:
    void CMParentFontChanged(TMessage& Message) override;
    void CMParentColorChanged(TMessage& Message) override;
    void DetectSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                           const TGridLayoutLx& Layout) override;

    // --- painters
    void DrawDataCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect, TGridDrawState State,
                      TCellTypeLx CellType);
    virtual void DrawTitleCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect, TGridDrawState State,
                               TCellTypeLx CellType);
    void DrawIndicatorCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect, TGridDrawState State,
                           TCellTypeLx CellType);
    void DrawFooterCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect, TGridDrawState State,
                        TCellTypeLx CellType);
    void DrawTitleCaption(TColumnLx* Column, const TRect& ARect, const String& Caption, TColor BackColor,
                          bool Down, bool Is3D, bool WordWrap);
    void DrawTitleCaption(TColumnLx* Column, const TRect& ARect, TGridDrawState State, TDBGirdDrawTitleStateLx& DS);
    void DrawUpperTitleLevels(THeadTreeNode* Node, const TRect& ARect, bool EndEllipsis, TGridDrawState State);
    void DrawIndicatorMark(const TRect& ARect, int Kind);
    void DrawSortMarker(int X, int Y, TSortMarkerLx Marker);
    void DrawCheckBoxCell(const TRect& ARect, TCheckBoxState State, TColor Color);
    void DrawCellFrame3D(const TRect& ARect, bool Highlight, bool Down);
    // The column shows its edit buttons in the cell (ACol, ARow).
    bool IsEditButtonsShown(TColumnLx* Column, int ACol, int ARow);
    // The column's default button and extra buttons from ButtonsLeft on.
    void PaintColumnCellButtons(TColumnLx* Column, const TRect& CellRect, int ButtonsLeft, bool Is3D, int Level,
                                TColor Background, TGridCoord Cell);
    void WMNCPaint(TMessage& Message) override;

    // --- the cell parameters of the painted cell
    std::unique_ptr<TColCellParamsLx> FColCellParamsLx;
    std::unique_ptr<TFont> FDummiFont;

private:
    friend class TGridDataLinkLx;
    friend class TColumnLx;
    friend class TDBGridColumnsLx;
    friend class TGridEmptyDataInfoLx;
    friend class THeadTreeNode;
    void ApplyOptionsToBase();
    // The editor over its cell once the outermost layout block has ended.
    void PlaceEditorAfterLayout();
    void CheckBrowseModeOnMove();
    void MoveDataSetBy(int Distance);
    void TitleFontChanged();
    void FooterFontChanged();
    bool FSelfChangingFooterFont = false;
    bool FSelfChangingTitleFont = false;
    void RecalcAutoFitWidths();
    void ScaleRowsAfterResize();
    int DataRowStep() const;

    std::unique_ptr<TGridDataLinkLx> FDataLink;
    std::unique_ptr<TDBGridColumnsLx> FColumns;
    std::unique_ptr<TColumnDefValuesLx> FColumnDefValues;
    std::unique_ptr<TFont> FTitleFont;
    std::unique_ptr<TFont> FFooterFont;
    std::unique_ptr<TGridEmptyDataInfoLx> FEmptyDataInfo;
    std::unique_ptr<TDBGridLxScrollBar> FHorzScrollBar;
    std::unique_ptr<TDBGridLxScrollBar> FVertScrollBar;
    int FHotTrackEditButton = -1;
    std::unique_ptr<THeadTreeNode> FHeadTree;
    std::vector<TLeafCol> FLeafFieldArr;
    TColumnsLxList FVisibleColumns;
    TColumnsLxList FSortMarkedColumns;

    TDBGridOptions FOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                            dgConfirmDelete, dgCancelOnExit};
    TDBGridLxOptions FOptionsLx{dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind, dghColumnResize,
                                dghColumnMove, dghExtendVertLines};
    TDBGridLxIndicatorOptions FIndicatorOptions{gioShowRowIndicatorLx};
    TDBGridLxAllowedOperations FAllowedOperations{alopInsertLx, alopUpdateLx, alopDeleteLx, alopAppendLx};
    TDBGridLxAllowedSelections FAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
    TDBGridLxEditActions FEditActions;
    TEditButtonsShowOptionsLx FEditButtonsShowOptions;
    TDBGridLxState FDBGridLxState = dgsNormal;

    bool FAutoFitColWidths = false;
    int FMinAutoFitWidth = 0;
    int FFrozenCols = 0;
    int FContraColCountProp = 0;
    bool FReadOnly = false;
    bool FDBDefaultDrawing = true;
    bool FDrawGraphicData = false;
    bool FDrawMemoText = false;
    TColor FEvenRowColor = clWindow, FOddRowColor = clWindow;
    bool FEvenRowColorAssigned = false, FOddRowColorAssigned = false;
    TColor FFooterColor = clWindow;
    int FFooterRowCount = 0;
    int FTitleHeight = 0, FTitleLines = 0;
    TCustomImageList* FTitleImages = nullptr;
    std::unique_ptr<TChangeLink> FTitleImagesChangeLink;
    bool FUseMultiTitle = false;
    int FVTitleMargin = 10;
    int FNewRowHeight = 0, FRowLines = 0;
    bool FRowSizingAllowed = false;
    bool FBufferedPaint = true;
    int FInterlinear = 4;

    int FIndicatorOffset = 1;
    static constexpr int FTitleOffset = 0;
    int FStdDefaultRowHeight = 18;
    int FTitleRowHeight = 18;
    int FTitleHeightFull = 0;
    bool FAllowWordWrap = false;
    int FInplaceEditorButtonWidth = 16;
    int FInplaceEditorButtonHeight = 16;
    int FExtraFirstColumnWidth = 0;
    bool FColWidthsChanged = false;
    int FRecNoTextWidth = 0;
    bool FSizeChanged = false;

    int FUpdateLock = 0;
    int FLayoutLock = 0;
    bool FLayoutChangedInUpdateLock = false;
    bool FLayoutFromDataSet = false;
    bool FDeferredPosted = false;
    int FLayoutCount = 0;
    bool FInLayout = false;
    // The column (its collection number) the cursor goes to once the
    // layout has placed the columns; -1 none.
    int FPendingSelectedColumnID = -1;
    void ApplyPendingSelectedColumn();

    String FEditText;
    Variant FEditKeyValue;
    int FInstantReadSaved = -1;
    int FInstantReadDepth = 0;
    bool FRowHeightChanging = false;
    int FPaintedDataCells = 0;
    bool FMovingDataSet = false;
    // A column change by SelectDataColumn, which fires the column events itself.
    bool FSelectingDataColumn = false;
    // The rows scroll so that an opened detail panel fits: the panel stays.
    bool FScrollingForDetailPanel = false;

    // --- selection, keys and mouse
    friend class TDBGridLxSelection;
    friend class TBookmarkListLx;
    void MouseDataPress(TMouseButton Button, TShiftState Shift, int X, int Y, TGridCoord Cell);
    void MouseTitlePress(TMouseButton Button, TShiftState Shift, int X, int Y, TGridCoord Cell, bool& Done);
    void LiveColumnSizing(int X, int Limit);
    int LiveSizingLimit(bool OwnSizing);
    void StepCheckBoxColumn(TColumnLx* Column, bool Backward);
    void KeyDownStep(bool Down, bool Select);
    void KeyTabStep(bool Forward);
    void MarkSelectingRecord(bool Reached);
    std::unique_ptr<TDBGridLxSelection> FSelection;
    std::unique_ptr<TBookmarkListLx> FBookmarks;
    bool FAntiSelection = false;
    bool FSelecting = false;
    TBookmark FSelectionAnchor;
    bool FSelectionAnchorSelected = false;
    bool FInColExit = false;
    bool FLockAutoShowCurCell = false;
    TPoint FDownMousePos;
    TPoint FMoveMousePos;
    TShiftState FStartShiftState;
    TShiftState FMouseShift;
    TMouseButton FPressButton = mbLeft;
    TGridCoord FPressedCell{-1, -1};
    int FPressedCol = -1;
    int FPressedDataCol = -1;
    // The cell of a record's panel that was current when the press came.
    int FPressPanelColBefore = -1;
    bool FTracking = false;
    bool FDataTracking = false;
    bool FIndicatorPressed = false;
    bool FSelectedCellPressed = false;
    bool FSwapButtons = false;
    bool FDefaultRowChanged = false;
    bool FTimerActive = false;
    int FTimerInterval = -1;
    int FTimerRunInterval = 0;
    // The vertical bar's visible mode its information was last set with.
    int FAppliedVertBarMode = -1;
    bool FFrozenSizingLineShown = false;
    // Design-time data of a form designer: none at run time; a stream that
    // carries it is read past.
    std::unique_ptr<TCollection> FDesignInfoCollection;
    struct TSavedPosition {
        TBookmark Bookmark;
        int Offset = 0;
    };
    std::vector<TSavedPosition> FSavedPositions;

    // --- sorting, centre, footers, width optimisation
    friend class TColumnFooterLx;
    friend class TDBGridLxCenter;
    struct TSumListDeleterLx {
        void operator()(TDBGridLxSumList* p) const;
    };
    void SumListFollowDataSet();
    void FooterTextPlace(TRect& R, int& DX, int& DY) const;
    int TitleNeedWidth(TColumnLx* Column);
    int DataNeedWidth(TColumnLx* Column);
    int FooterNeedWidth(TColumnLx* Column);
    bool FSortLocal = false;
    bool FSortMarking = false;
    TDBGridLxCenter* FCenter = nullptr;
    bool FCenterSet = false;
    friend class TDBGridLxStyle;
    TDBGridLxStyle* FStyle = nullptr;
    std::unique_ptr<TDBGridLxSumList, TSumListDeleterLx> FSumList;
    std::unique_ptr<TDBGridLxIndicatorTitle> FIndicatorTitle;
    // clipboard, edit actions and the indicator title's press (DBGridLxClipboard.cpp)
    bool FIndicatorTitleDown = false;
    // what the user's clicks and keys reach (DBGridLxInput.cpp)
    bool FSelectionActive = false;
    int FRememberedFilterCol = -1;
    bool FSumListRecalcing = false;

    // --- filter row and search
    mutable std::unique_ptr<TSTDBGridLxFilter, TSTDBGridLxFilterDeleterLx> FSTFilter;
    bool FInplaceSearching = false;
    String FCompleteKeyPress;
    bool FAcquireFocus = true;
    String FInplaceSearchText;
    int FInplaceSearchTimeOut = 0;
    TTimer* FInplaceSearchTimer = nullptr;
    std::unique_ptr<TSTFilterListStateLx, TSTFilterListStateDeleterLx> FSTFilterList;  // the title list
    TInplaceFilterEditLx* FFilterEdit = nullptr;  // owned as a component
    int FFilterCol = -1;
    bool FFilterEditMode = false;
    bool FFilterEditLoading = false;
    TPoint FLastMouseDownPos;
    Cardinal FLastMouseDownTime = 0;
    // write-back guard: the grid column whose text FEditText holds
    int FEditTextCol = -1;
    // ... and in row-panel mode the column inside the panel (-1: the current one)
    int FEditTextPanelCol = -1;
    // row-panel mode: the in-panel column and grid row the editor stands on
    int FEditorPanelCol = -1;
    int FEditorPanelRow = -1;
    // hints
    std::unique_ptr<TFont> FHintFont;
    // cell editor
    friend class TDBGridInplaceEdit;
    // --- row panels, the row detail panel and record moving
    friend class TGridRowPanelLx;
    friend class TRowDetailPanelLx;
    // Hooks of the layout, painting and mouse: true when the mode took it.
    void LayoutRowPanelCells();
    void FitRowPanelToClientWidth();
    bool UpdateRowPanelColWidths();
    bool PaintCellPanels(int ACol, int ARow, const TRect& ARect, TGridDrawState AState, TCellTypeLx CellType,
                         int AreaRow);
    bool MouseDownPanels(TMouseButton Button, TShiftState Shift, int X, int Y, TGridCoord Cell);
    bool MouseMovePanels(TShiftState Shift, int X, int Y);
    bool MouseUpPanels(TMouseButton Button, TShiftState Shift, int X, int Y);
    void CancelPanelsState();
    bool CloseRowDetailPanelForMove();
    void ScrollRowDetailPanelIntoView();
    int DetailPanelDataRow() const;
    void DrawRowPanelMoveMarker();
    void PlaceRowMoveLine(int Left, int Right);
    void HideRowMoveLine();
    std::unique_ptr<TGridRowPanelLx> FRowPanel;
    int FGridMasterCellWidth = 0;
    int FGridMasterCellHeight = 0;
    int FInRowPanelCol = 0;
    bool FRowPanelColMoving = false;
    int FToMoveColumnIndex = -1;
    int FToMoveInRowLinePos = 0;
    TPoint FTopLeftCellOffset;
    TRect FDragCellRect;
    std::unique_ptr<TRowDetailPanelLx> FRowDetailPanel;
    TRowDetailPanelControlLx* FRowDetailData = nullptr;  // owned as a component
    int FRowDetailGridRow = -1;
    bool FIndicatorTitleDropDownSign = false;
    int FMoveRowSour = -1, FMoveRowDest = -1;
    TBookmark FMoveBookmarkSour;
    int FMoveRowSourLevel = -1, FMoveRowDestLevel = -1;
    int FMoveRowLeftBounds = 0;
    int FDataRowMoveLeftBoundary = 0, FDataRowMoveRightBoundary = 0;
    bool FDataRowMoveVisible = false;

    // --- keys and title clicks inside a row panel (DBGridLxRowPanelInput.cpp)
protected:
    // Arrows moving from cell to cell inside the panel; true when used.
    bool RowPanelNavKey(Word Key, bool Select);
    // A title press in the panel: a click sorts, a drag moves the column.
    bool RowPanelTitleMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, TGridCoord Cell);
    // A cell of a record's panel widened to the next cell right of it on its
    // lines, or to the panel's width.
    void FitRowPanelCellWidth(TColumnLx* Column);
    bool RowPanelTitleMouseMove(TShiftState Shift, int X, int Y);
    bool RowPanelTitleMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
private:
    bool FRowPanelTitleDown = false;

    // --- title press tracking and the in-title filter button (DBGridLxTitles.cpp)
public:
    // Recomputes whether the pressed title (or its filter button) is still
    // under the point and repaints the titles when that changes.
    void UpdatePressedTitle(int X, int Y);
    // Ends every kind of mouse tracking.
    void CancelMouseTracking();
    // The filter button's rectangle in a title cell; true when Point is in it.
    bool GetTitleFilterButtonRect(TPoint Point, const TRect& CellRect, TRect& ButtonRect);
    // 8 when Point is on the filter button of a title cell, else 0.
    int TitleFilterButtonHit(TGridCoord Cell, TPoint Point, TRect& ButtonRect, TColumnLx*& Column, TRect& CellRect);
    // A title (or its filter button) is shown pressed.
    bool TitlePressed() const { return FTitlePressed; }
protected:
    // A press on a title's filter button: the in-title filter list opens or
    // closes here.
    virtual void InTitleFilterButtonPressed(TColumnLx* Column);
    // A cell's 3-D frame: raised, or sunken when Down or Pressed; the
    // leading and trailing pairs of sides on request (a flat grid shows the
    // leading ones only).
    void DrawCellFrame3D(const TRect& ARect, bool TrailingEdge, bool LeadingEdge, bool Down, bool Pressed);
public:
    // The row-select check box's area inside an indicator cell: the part
    // left of the current-record mark; empty without row-select check boxes.
    TRect RowselCheckboxRect(const TRect& CellRect);
private:
    int IndicatorMarkWidth() const;
    // Default columns the user has moved keep their order through layouts.
    bool FDefaultColumnsMoved = false;
    // The mouse is over an upper level of a multi-level title.
    bool FHotTrackMultiTitleOver = false;
    // The grid row the current-record mark was last painted in.
    int FSelRow = -1;
    // The grid column whose title filter button the mouse is over, -1 none.
    int FHotTitleFilterButtonCol = -1;
    bool IsFilterButtonInTitle(TColumnLx* Column);
    bool FTitlePressed = false;
    TRect FTrackingStateRect;

protected:
    // --- lookup grids: a descendant puts its own column collection in
    // place while it is being created, before any column exists.
    void ReplaceColumnsLx(TDBGridColumnsLx* v) { FColumns.reset(v); }
    // --- data grouping: group rows and the grouping panel (DBGridLxGroups.cpp)
public:
    // Made on first use.
    TDBGridLxDataGroupsLx* DataGrouping();
    void SetDataGrouping(TDBGridLxDataGroupsLx* v);
    // Grouping is on, the data set offers the memory-table interface, the
    // link is active and a level has a column.
    bool IsGroupingWorks() const;
    IMemTableLx* IntMemTable() const { return FIntMemTable; }
    bool HasIntMemTable() const { return FIntMemTable != nullptr; }
    void UpdateIntMemTable();
    // Whether a data set's memory-table interface is used when it offers one.
    bool TryUseMemTableInt() const { return FTryUseMemTableInt; }
    void SetTryUseMemTableInt(bool v);
    // --- reading rows in place and the memory table's tree (DBGridLxTree.cpp)
    // The bound memory table shows its records as a tree.
    bool IsMemTableTreeMode() const;
    bool UsesMemTableRecords() const { return HasIntMemTable(); }
    // The grid scrolls a bound memory table by its own rows.
    virtual bool UsesMemTableExtendedScrolling();
    // The rows the grid can show: the group tree's visible rows, the memory
    // table's records, or the data link's buffered records.
    int ShownRecordCount();
    // Data row DataRow shows the current record.
    bool IsCurrentDataRow(int DataRow);
    // The group tree's node being read in place; nullptr when none is.
    TGroupDataTreeNodeLx* CurrentInstantReadNode() const;
    // 18 pixels per tree level of the readable record; 0 outside tree mode.
    int GetCellTreeElmentsAreaWidth();
    // The tree lines and the node's button in front of the first column's
    // value; answers the width taken. LinesOnly: the lines go on below a
    // record's own line.
    virtual int DrawCellTreeArea(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                 TGridDrawState State, bool LinesOnly);
    // Is (X, Y) on a tree node's area (TestOnly) or its button (which then
    // opens or closes the node)?
    virtual bool ClickTreeNodeButton(int X, int Y, bool TestOnly);
    // --- rows of a memory table scrolled by the grid (DBGridLxTree.cpp)
    // The top row that is (CheckOnly) or becomes the top row for ATop:
    // within the rows, never past the top row showing the last row whole.
    int SafeMoveTop(int ATop, bool CheckOnly);
    // Asks the data for the records the shown rows need.
    void FetchRecordsToFillView();
    virtual int FetchMoreRecords(int Count);
protected:
    bool AllowsCellDoubleClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TPoint& MousePt,
                               const TPoint& CellPt) override;
    bool ScrollsMemTableRows();
    // The grid scrolls its own rows over a bound memory table (its records
    // one per row, or its group tree's rows): bar, wheel and search move the
    // top row, not the record.
    bool ScrollsOwnRows();
    // One wheel notch over such rows (Direction 1 down, -1 up).
    void WheelScrollRows(TShiftState Shift, int Direction);
    int MemTableCurrentRecord();
    bool EnterMemTableRow(int DataRow);
    bool LeaveMemTableRow();
    void MoveToMemTableRecord(bool Show);
    void UpdateRowLayout();
    void MemTableRowsEvent(int RecNum, int ChangeKind, int OldRecNum);
    void SyncFixedRowsWithTopDataOffset();
    void SetRowCountKeepingCurrent(int Value);
    void SetFooterRowHeights();
    void ClampTopRow();
    void HandleDataSetScrolled(int Distance);
    void ScrollRowsByMessage(TWMScroll& Message);
    void UpdateRowScrollBar();
    // The vertical bar's range, page and position, also to an external bar.
    void ApplyVertScrollInfo(TScrollInfo& Info);
public:
    // The grid's rows follow the group tree's visible nodes.
    virtual void RebuildGroupedRows();
    void MemTableDataEvent(int RecNum, int ChangeKind, int OldRecNum);
    // The rows the grid shows, in order, group rows included (for walking
    // them, e.g. when printing): the count, and the tree node of a row
    // (nullptr without grouping; then a row is the record of DataRow).
    int ShownRowCount();
    TGroupDataTreeNodeLx* GroupNodeAtDataRow(int DataRow) const;
    TGroupDataTreeNodeLx* CurrentGroupNode() const;
    // A column goes: no group level keeps it.
    void GroupColumnDestroyed(TColumnLx* Column);
    // Grid row ARow shows a group.
    bool IsGroupRowAt(int ARow) const;
    // The fill of the group row at grid row ARow.
    int CalcGroupRowHeight(TGroupDataTreeNodeLx* Node);
    // The text a group row shows.
    String GroupRowText(TGroupDataTreeNodeLx* Node);
    void GoToGroupNode(TGroupDataTreeNodeLx* Node, bool Select);
    void GoToVisibleAncestor(TGroupDataTreeNodeLx* Node, bool Select);
    void GoToRecordNode(int ViewRecNo, bool Select);
    int MoveByInGroupTree(int Distance);
    void SyncDatasetToGroupNode();
    // Keys on the grouped rows; true when the key was used.
    bool GroupRowKeyDown(Word& Key, TShiftState Shift);
    virtual bool HighlightGroupDataCellColor(int DataCol, int DataRow, TFont* AFont, TColor& Background,
                                             TGridDrawState State);
    std::function<void(TCustomDBGridLx* Sender, TGroupDataTreeNodeLx* Node, String& GroupRowText)> OnDataGroupGetRowText;
    TNotifyEvent OnActiveGroupingStructChanged;
    std::function<void(TCustomDBGridLx* Sender, TGroupDataTreeNodeLx* Node, TGroupRowParamsLx& Params)>
        OnDataGroupGetRowParams;
    // The grouping panel above the titles.
    void UpdateGroupPanelIndent();
    int EmptyGroupPanelHeight();
    void LayoutGroupPanelBoxes();
    // The active level whose box holds the point, -1 when none.
    int GroupPanelLevelAt(int X, int Y);
    // Where a box dropped at X goes among the active levels.
    int CalcGroupPanelDropPos(int X);
    // The same, with the place of the move line that marks it: its top
    // point in client coordinates and its height.
    void CalcGroupPanelDropPos(int X, int& DropIndex, int& LineHeight, TPoint& LinePos);

protected:
    void PaintTopOutBoundary(const TRect& ARect) override;
    virtual void DrawGroupRow(int ACol, int ARow, const TRect& ARect, TGridDrawState State, int DataRow);
    virtual void DrawGroupIndentArea(const TRect& ARect, int DataRow, int Level);
    // The cells of a row's parent levels, ending at StripRight.
    void DrawGroupParentCells(int DataRow, int StripRight, int Top, int Bottom);
    virtual void DrawGroupPanelLevelBox(const TRect& ARect, int LevelIndex);
    // A data-row cell while grouping works; true when it was painted whole.
    bool PaintGroupedCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect, TGridDrawState State,
                          TCellTypeLx CellType);
    // Mouse on the grouping panel and on group rows; true when used.
    bool GroupingMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    // A press on a box of the grouping panel.
    virtual void MouseDownInGroupPanel(TMouseButton Button, TShiftState Shift, int X, int Y);
    // A press on a group row: its sign opens or closes the group, further
    // in the row becomes current; the outer levels' indent does nothing.
    virtual void ClickGroupRow(TMouseButton Button, TShiftState Shift, TGroupDataTreeNodeLx* Node, int X, int Y);
    bool IsOnGroupRowSign(TGroupDataTreeNodeLx* Node, int GridRow, int X);
    bool GroupingMouseMove(TShiftState Shift, int X, int Y);
    bool GroupingMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // A box or a title starts to move over the panel: the move line shows
    // where it would go.
    virtual void BeginGroupPanelTitleMoving(TShiftState Shift, int X, int Y);
    // The drag over the panel goes on; true when the panel took the move.
    bool TrackGroupPanelTitleMove(TShiftState Shift, int X, int Y);
    // The drag over the panel ends: dropped there (Drop) or given up.
    void EndGroupPanelTitleMoving(TShiftState Shift, int X, bool Drop, int Y);
    // A box pressed as a button is let go at (X, Y): over the pressed box
    // it is a click that turns the level's order round.
    void GroupPanelTitleClick(int X, int Y);
    bool EnterInstantReadGroupRow(int DataRow);
    // True when a group row's read was left.
    bool LeaveInstantReadGroupRow();
    // The row of the current record's node (or of its closed group).
    void SyncGroupRowWithDataSet();
    // A record being inserted takes the group it was inserted in.
    void MemTableNewRecord();
    // A record being inserted shows as a row of its group until it is
    // posted or cancelled.
    // MayAdd false: the record's first values are not in yet.
    void FollowInsertingRecord(bool MayAdd = true);
    void DropInsertingRow();

private:
    friend class TDBGridLxDataGroupsLx;
    friend class TGridMemTableReceiverLx;
    TGroupDataTreeNodeLx* FInsertingGroupNode = nullptr;
    bool FInsertWritten = false;
    // The record being inserted was begun in this grid (Insert, Append).
    bool FInsertFromGrid = false;
    mutable std::unique_ptr<TDBGridLxDataGroupsLx, TDBGridLxDataGroupsDeleterLx> FDataGrouping;
    std::unique_ptr<TGridMemTableReceiverLx, TGridMemTableReceiverDeleterLx> FMemTableReceiver;
    IMemTableLx* FIntMemTable = nullptr;
    bool FTryUseMemTableInt = true;
    bool FInternalUpdatingDatasetPos = false;
    int FMemTableReads = 0;
    bool FFetching = false;
    TGroupDataTreeNodeLx* FCurGroupDataNode = nullptr;
    std::vector<TGroupDataTreeNodeLx*> FDrawnGroupList;
    std::vector<TGroupDataTreeNodeLx*> FInstantReadDataNodes;
    int FGroupDataMovingIndex = -1;
    int FPressedDataGroupLevelIdx = -1;
    bool FGroupPanelPressOn = false;  // the pointer is still on the pressed box

    // --- graphic cells (DBGridLxGraphic.cpp)
public:
    // The picture of a graphic field, shrunk to the cell keeping its
    // proportions and centred (the cell filled around it); without graphic
    // drawing the field's text centred.
    virtual void DrawGraphicCell(TColumnLx* Column, const TRect& Rect);
    // The row height a graphic column asks for in the readable record: the
    // picture's height, scaled down when it is wider than the column; the
    // standard height without a picture.
    int GraphicDataRowHeight(TColumnLx* Column);

    // --- external scroll bars (DBGridLxExtScrollBar.cpp)
protected:
    void AfterTopLeftChanged() override;
private:
    // Range, page and position handed to an external bar.
    static void FeedExtScrollBar(TScrollBar* Bar, int Min, int Max, int Page, int Pos);
    // A scroll of an external bar as the grid's own bar would report it.
    static void ExtBarScrollAsOwn(TScrollBar* Bar, int& Code, int& Pos);

    // --- window frame, size changes, cancelling and scaling (DBGridLxMessages.cpp)
public:
    // Auto-fit with dghResizeWholeRightPart: the auto-fit columns right of
    // the column at Index share its change in proportion to their widths.
    void SpreadWidthToRightColumns(int Index);
    // Fonts and column widths scaled by M/D (widths by running sums, so the
    // total scales without drift), then the control itself.
    // While the form is read, only when the reading scales fonts.
    void RescaleControl(int M, int D, bool FontScalingAsked = false);
    int FlatBorderWidth() const { return FFlatBorderWidth; }
    // The mouse cursor, in client coordinates, lies inside ARect.
    bool IsMouseInRect(const TRect& ARect);
protected:
    void CreateParams(TCreateParams& Params) override;
    void WMNCCalcSize(TMessage& Message) override;
    void WMCancelMode(TMessage& Message) override;
    void CMCancelMode(TCMCancelMode& Message) override;
    void WMLButtonDown(TWMMouse& Message) override;
    void ScrollDataArea(int DX, int DY, const TGridLayoutLx& Layout) override;
    void AfterFlatChanged() override;
    // After an update lock that saw a size change.
    virtual void ApplySizeChange();
    // A box dragged out of the grouping panel and dropped as a column:
    // the column stands there, its level stays.
    bool ConfirmColumnDrop(int& Origin, int& Destination, const TPoint& MousePt) override;
    // The borders of the cells in a record panel's title are sizing zones.
    void DetectRowPanelCellSizing(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs);
    void GetSizingLineBounds(const TGridLayoutLx& Layout, int& StartPos, int& EndPos) override;
private:
    bool RowPanelCellSizingAllowed(bool Widths);
    // The release of a panel cell's border: its width or its lines.
    bool FinishRowPanelCellSizing(TShiftState Shift, int X, int Y);
    // A grouping-panel box dragged below the panel goes on as a column drag.
    bool ContinueGroupBoxAsColumnDrag(int X, int Y);
    // In a record's panel Column's cell goes on being dragged from (X, Y).
    void DragRowPanelCellFrom(TColumnLx* Column, TShiftState Shift, int X, int Y);
    int FGroupDragShownColumnID = -1;
    // The point of the grid's own press while it cancels other modes.
    bool FPressCancelling = false;
    TPoint FPressCancellingAt;
    void ForgetInTitleFilterListColumn();
    void SyncColumnSizingOptions(TDBGridOptions& NewOptions, TDBGridLxOptions& NewOptionsLx);
    int FFlatBorderWidth = 0;
    bool FThumbTracked = false;
    bool FTopLeftVisible = true;
    TGridCoord FOldTopLeft{-1, -1};
};


// What a data cell's tool tip shows and where (client coordinates of the grid).
struct TDBGridLxDataHintParams {
    int X = 0, Y = 0;
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    TFont* HintFont = nullptr;
    TRect CursorRect;
    int ReshowTimeout = 0, HideTimeout = 0;
    String HintStr;
};

// Word extraction from delimited texts (1-based positions): runs of
// delimiters separate words, leading ones are skipped.
int FindNthWordStart(int N, const String& S, const String& Delims);
String ExtractNthWord(int N, const String& S, const String& Delims);
String ExtractNthWordAt(int N, const String& S, const String& Delims, int& Pos);

// ---------------------------------------------------------------- storage interceptors

// A column stored through a property storage: its width.
class TColumnLxPropertyInterceptor : public TStoragePropertyInterceptor {
public:
    explicit TColumnLxPropertyInterceptor(TObject* ATarget) : TStoragePropertyInterceptor(ATarget) {}
    int Width() const;
    // With auto-fit the stored width is taken without a new layout.
    void SetWidth(int v);
    std::vector<String> PropertyNames() const override { return {QStringLiteral("Width")}; }
    String GetPropertyValue(const String& Name) const override;
    void SetPropertyValue(const String& Name, const String& Value) override;
};

// The column collection stored through a property storage: the order of
// its columns as a comma text of quoted field names.
class TColumnsLxPropertyInterceptor : public TStoragePropertyInterceptor {
public:
    explicit TColumnsLxPropertyInterceptor(TObject* ATarget) : TStoragePropertyInterceptor(ATarget) {}
    String ColumnsIndex() const;
    void SetColumnsIndex(const String& v);
    std::vector<String> PropertyNames() const override { return {QStringLiteral("ColumnsIndex")}; }
    String GetPropertyValue(const String& Name) const override;
    void SetPropertyValue(const String& Name, const String& Value) override;
private:
    String FColumnsIndex;
};

// The grid unit's start-up: registers the column interceptors (and those of
// the property storage); every further call does nothing.
void InitDBGridLx();

// The component placed on windows.
class TDBGridLx : public TCustomDBGridLx {
public:
    explicit TDBGridLx(TComponent* AOwner) : TCustomDBGridLx(AOwner) {}
};


// ---------------------------------------------------------------- printing (gridext/PrnDbglx*)

// The text a sum footer shows for a total: by the field's type, with the
// footer's display format, else the field's.
String FooterSumText(TField* Field, const String& FooterFormat, Currency Value);
// The picture a graphic field holds; false when the field is empty, is no
// blob or its bytes hold no picture.
bool LoadFieldPicture(TField* Field, TPicture& Picture);
