#pragma once
// Streams from and to bytes for the import and export tests.

#include "gridext/DBGridLxImpExp.h"

#include <memory>

inline std::unique_ptr<TMemoryStream> StreamOf(const QByteArray& Bytes) {
    auto s = std::make_unique<TMemoryStream>();
    s->WriteBuffer(Bytes.constData(), Bytes.size());
    s->SetPosition(0);
    return s;
}

inline QByteArray Exported(TGridExportFormatLx& Format, const TExportTableLx& Table) {
    TMemoryStream out;
    ExportTableAs(Format, Table, &out);
    return out.ToByteArray();
}

inline QByteArray Utf16(const String& Text) {
    return QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
}

// Bytes of a C literal with embedded zeros.
template <std::size_t N>
QByteArray Bin(const char (&Literal)[N]) { return QByteArray(Literal, N - 1); }
