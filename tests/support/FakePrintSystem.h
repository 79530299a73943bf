#pragma once
// A print system (CUPS) of the test's own: its printers behind the print
// system's protocol (IPP over HTTP) on a local port, which answers the
// questions the program asks about them and keeps the jobs handed to them. For
// its life the calling thread's print calls go to it, and nothing reaches
// the machine's own print system.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class TFakePrintSystem {
public:
    struct TPrinter {
        QString Name;
        bool Accepting = true;   // takes jobs (cupsaccept / cupsreject)
        bool Stopped = false;    // holds its jobs in the queue (cupsdisable)
        QString StateMessage;    // the reason the administrator gave
    };
    struct TJob {
        QString Printer;
        QString Name;                       // job-name
        QMap<QString, QString> Attributes;  // the job's other attributes, as text
        QByteArray Document;
        // Writes the document into File, for the tools that read a PDF.
        bool SaveDocument(const QString& File) const;
    };

    // The first printer is the default one.
    explicit TFakePrintSystem(const std::vector<TPrinter>& Printers);
    ~TFakePrintSystem();
    TFakePrintSystem(const TFakePrintSystem&) = delete;
    TFakePrintSystem& operator=(const TFakePrintSystem&) = delete;

    // The jobs queued so far, in their order.
    std::vector<TJob> Jobs() const;
    // The printer of that name takes jobs from now on, or refuses them.
    void SetAccepting(const QString& Printer, bool Accepting);

    struct TState;  // what its threads share

private:
    std::unique_ptr<TState> FState;
};

// For its life the calling thread's print calls go to a print system that
// is not running.
class TNoPrintSystem {
public:
    TNoPrintSystem();
    ~TNoPrintSystem();
    TNoPrintSystem(const TNoPrintSystem&) = delete;
    TNoPrintSystem& operator=(const TNoPrintSystem&) = delete;
};
