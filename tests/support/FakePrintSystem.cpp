/*
 * A small print server for tests, built on libcups' own HTTP and IPP routines and bound to a
 * loopback port. The constructor listens, starts the acceptor thread and points the calling
 * thread's CUPS calls at the port. The acceptor gives each connection a thread that reads requests
 * one after another, and the replies are built from the printers and jobs in the shared state. One
 * mutex guards what the threads and the test both change. Shutting down depends on order: the stop
 * mark, the sockets, the join, then the close.
 */
#include "tests/support/FakePrintSystem.h"

#include <QFile>
#include <QUrl>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>

// The threads hold plain references to this, so it must outlive them: the destructor joins the
// acceptor, which joins the connections, before the state is freed. Listener and Port are set
// before the acceptor starts and stay unchanged, so they are read without Lock.
struct TFakePrintSystem::TState {
    mutable std::mutex Lock;
    std::vector<TPrinter> Printers;
    std::vector<TJob> Jobs;
    int Listener = -1;
    int Port = 0;
    // Set once, under Lock: the connections open then are shut down, and
    // none is served after it.
    bool Stop = false;
    std::set<int> Open;  // the sockets of the connections being served
    std::thread Acceptor;
    std::vector<std::thread> Connections;  // the acceptor's own
};

namespace {

using TState = TFakePrintSystem::TState;

// The printer a request names by its URI ("…/printers/<name>").
QString PrinterOf(ipp_t* Request) {
    ipp_attribute_t* a = ippFindAttribute(Request, "printer-uri", IPP_TAG_URI);
    const QString uri = a ? QString::fromUtf8(ippGetString(a, 0, nullptr)) : QString();
    const qsizetype at = uri.indexOf(QStringLiteral("/printers/"));
    // Ten is the length of "/printers/": ".../printers/Lab%201" gives "Lab 1". A request without
    // the attribute or that path gives an empty name.
    return at < 0 ? QString() : QUrl::fromPercentEncoding(uri.mid(at + 10).toUtf8());
}

// The attributes a request asks for; empty: all of them.
std::set<std::string> Requested(ipp_t* Request) {
    std::set<std::string> names;
    if (ipp_attribute_t* a = ippFindAttribute(Request, "requested-attributes", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(a); ++i) names.insert(ippGetString(a, i, nullptr));
    // These two name whole groups. An empty set means no filter to AddPrinter, so either keyword
    // lifts the filter even when single names stand beside it.
    if (names.count("all") || names.count("printer-description")) names.clear();
    return names;
}

// The printer of that name, or nullptr.
TFakePrintSystem::TPrinter* Find(TState& S, const QString& Name) {
    // The result points into S.Printers, which keeps its size after construction, so it stays
    // valid; its fields may change, so callers hold Lock. Of two printers with one name the first
    // is found.
    for (TFakePrintSystem::TPrinter& p : S.Printers)
        if (p.Name == Name) return &p;
    return nullptr;
}

// The printer's attributes, those asked for only: the print system answers
// so, and a client that does not ask for one does not get it.
void AddPrinter(ipp_t* Response, const TState& S, const TFakePrintSystem::TPrinter& p,
                const std::set<std::string>& Wanted) {
    const auto wanted = [&](const char* Name) { return Wanted.empty() || Wanted.count(Name); };
    const QByteArray name = p.Name.toUtf8();
    const QByteArray uri = QStringLiteral("ipp://localhost:%1/printers/%2").arg(S.Port).arg(p.Name).toUtf8();
    if (wanted("printer-name")) ippAddString(Response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, name);
    if (wanted("printer-uri-supported"))
        ippAddString(Response, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr, uri);
    if (wanted("printer-state"))
        ippAddInteger(Response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state",
                      p.Stopped ? IPP_PSTATE_STOPPED : IPP_PSTATE_IDLE);
    if (wanted("printer-state-reasons"))
        ippAddString(Response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr,
                     p.Stopped ? "paused" : "none");
    if (wanted("printer-state-message") && !p.StateMessage.isEmpty())
        ippAddString(Response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr,
                     p.StateMessage.toUtf8());
    if (wanted("printer-is-accepting-jobs"))
        ippAddBoolean(Response, IPP_TAG_PRINTER, "printer-is-accepting-jobs", p.Accepting ? 1 : 0);
    if (wanted("printer-type")) ippAddInteger(Response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", 0);
    if (wanted("printer-info")) ippAddString(Response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, name);
    if (wanted("printer-make-and-model"))
        ippAddString(Response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-make-and-model", nullptr, "Test printer");
}

// The print system's answer to one request (Document: the data after it).
ipp_t* Answer(TState& S, ipp_t* Request, const QByteArray& Document) {
    // The response starts with a successful status and the request's id, so the cases below set a
    // status only when they fail.
    ipp_t* response = ippNewResponse(Request);
    const auto fail = [&](ipp_status_t Status, const char* Message) {
        ippSetStatusCode(response, Status);
        ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr, Message);
    };
    // Held for the whole answer: a printer found stays unchanged while it is described, and no
    // other connection can queue a job between the push and the reading of its id.
    std::lock_guard<std::mutex> lock(S.Lock);
    const int op = ippGetOperation(Request);
    switch (op) {
        case IPP_OP_CUPS_GET_PRINTERS:
            for (const TFakePrintSystem::TPrinter& p : S.Printers) {
                // The separator goes before each printer but the first, so three printers get two;
                // without it their attributes would run together as one printer's.
                if (&p != &S.Printers.front()) ippAddSeparator(response);
                AddPrinter(response, S, p, Requested(Request));
            }
            break;
        // Needs at least one printer, which the constructor insists on.
        case IPP_OP_CUPS_GET_DEFAULT: AddPrinter(response, S, S.Printers.front(), Requested(Request)); break;
        case IPP_OP_GET_PRINTER_ATTRIBUTES:
            if (const TFakePrintSystem::TPrinter* p = Find(S, PrinterOf(Request)))
                AddPrinter(response, S, *p, Requested(Request));
            else
                fail(IPP_STATUS_ERROR_NOT_FOUND, "The printer does not exist.");
            break;
        case IPP_OP_CREATE_JOB:
        case IPP_OP_PRINT_JOB: {
            const QString printer = PrinterOf(Request);
            const TFakePrintSystem::TPrinter* p = Find(S, printer);
            if (!p) {
                fail(IPP_STATUS_ERROR_NOT_FOUND, "The printer does not exist.");
                break;
            }
            // Only a printer that refuses jobs turns one away here; a stopped one still queues it
            // and reports it as pending.
            if (!p->Accepting) {
                fail(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, "The printer is not accepting jobs.");
                break;
            }
            TFakePrintSystem::TJob job;
            job.Printer = printer;
            // Operation attributes such as printer-uri are kept too, not just job options.
            // Separators have no name and are skipped, values are cut to fit the buffer, and a
            // repeated name keeps its last value.
            for (ipp_attribute_t* a = ippFirstAttribute(Request); a; a = ippNextAttribute(Request)) {
                const char* name = ippGetName(a);
                if (!name) continue;
                char text[1024];
                ippAttributeString(a, text, sizeof text);
                if (qstrcmp(name, "job-name") == 0) job.Name = QString::fromUtf8(text);
                else job.Attributes.insert(QString::fromUtf8(name), QString::fromUtf8(text));
            }
            // A job made by Create-Job starts with an empty document, which Send-Document fills
            // later.
            if (op == IPP_OP_PRINT_JOB) job.Document = Document;
            S.Jobs.push_back(job);
            // The id is the job's place counted from one: the first job gets 1 and lies at index
            // 0. It stays right because jobs are never removed.
            const int id = int(S.Jobs.size());
            ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
            ippAddString(response, IPP_TAG_JOB, IPP_TAG_URI, "job-uri", nullptr,
                         QStringLiteral("ipp://localhost:%1/jobs/%2").arg(S.Port).arg(id).toUtf8());
            ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state",
                          p->Stopped ? IPP_JSTATE_PENDING : IPP_JSTATE_PROCESSING);
            break;
        }
        case IPP_OP_SEND_DOCUMENT: {
            ipp_attribute_t* a = ippFindAttribute(Request, "job-id", IPP_TAG_INTEGER);
            const int id = a ? ippGetInteger(a, 0) : 0;
            // A missing job-id counts as 0 and fails here. With two jobs queued, 1 and 2 pass and
            // 3 does not.
            if (id < 1 || id > int(S.Jobs.size())) fail(IPP_STATUS_ERROR_NOT_FOUND, "The job does not exist.");
            else S.Jobs[size_t(id - 1)].Document += Document;
            break;
        }
        default: break;  // nothing to say about anything else
    }
    return response;
}

// Serves one request of a connection; false when the connection is done
// (the client closed it, or the print system stops and shut it down).
bool ServeOne(TState& S, http_t* Http) {
    char resource[1024];
    http_state_t state;
    do {
        // An idle connection waits here without a time limit; the destructor's shutdown of the
        // socket is what wakes it.
        if (!httpWait(Http, -1)) return false;
    } while ((state = httpReadRequest(Http, resource, sizeof resource)) == HTTP_STATE_WAITING);
    if (state != HTTP_STATE_GET && state != HTTP_STATE_HEAD && state != HTTP_STATE_POST) return false;
    http_status_t status;
    while ((status = httpUpdate(Http)) == HTTP_STATUS_CONTINUE) {
    }
    if (status != HTTP_STATUS_OK) return false;
    // A client that sent this expectation may hold back its body until told to go on, so the reply
    // must come before the reading below, or both sides would wait.
    if (state == HTTP_STATE_POST && httpGetExpect(Http) == HTTP_STATUS_CONTINUE &&
        httpWriteResponse(Http, HTTP_STATUS_CONTINUE) < 0)
        return false;
    if (state != HTTP_STATE_POST) {
        // Files (a printer's description) are none of its business: the
        // answer says so in a body of its own length, which ends it.
        static const char NotFound[] = "404 - Not Found\n";
        httpClearFields(Http);
        httpSetField(Http, HTTP_FIELD_CONTENT_TYPE, "text/plain");
        // The array's closing zero is not sent: 17 bytes less one leaves a body of 16.
        httpSetLength(Http, sizeof NotFound - 1);
        return httpWriteResponse(Http, HTTP_STATUS_NOT_FOUND) >= 0 && httpPrintf(Http, "%s", NotFound) >= 0 &&
               httpWrite2(Http, "", 0) >= 0;
    }
    ipp_t* request = ippNew();
    ipp_state_t read;
    while ((read = ippRead(Http, request)) != IPP_STATE_DATA) {
        if (read == IPP_STATE_ERROR) {
            ippDelete(request);
            return false;
        }
    }
    QByteArray document;
    char buffer[8192];
    ssize_t n;
    // What follows the IPP attributes in the body is the document. Reading it to the end also
    // leaves the connection at the start of the next request.
    while (httpGetState(Http) == HTTP_STATE_POST_RECV && (n = httpRead2(Http, buffer, sizeof buffer)) > 0)
        document.append(buffer, qsizetype(n));
    ipp_t* response = Answer(S, request, document);
    ippDelete(request);
    httpClearFields(Http);
    httpSetField(Http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
    // The length goes out with the headers, so the response must be complete by now.
    httpSetLength(Http, ippLength(response));
    bool ok = httpWriteResponse(Http, HTTP_STATUS_OK) >= 0;
    if (ok) {
        ippSetState(response, IPP_STATE_IDLE);
        ok = ippWrite(Http, response) == IPP_STATE_DATA;
    }
    ippDelete(response);
    return ok;
}

// Runs on the connection's own thread and owns Http, which it closes once ServeOne reports the
// end.
void Serve(TState& S, http_t* Http) {
    while (ServeOne(S, Http)) {
    }
    {
        // Out of the open ones before its socket is closed, so that its
        // number, free again, is never shut down for another.
        std::lock_guard<std::mutex> lock(S.Lock);
        S.Open.erase(httpGetFd(Http));
    }
    httpClose(Http);
}

// Blocks in accept until the print system stops (its socket shut down).
void Accept(TState& S) {
    for (;;) {
        http_t* http = httpAcceptConnection(S.Listener, 1);
        // Taken after accept returns, so waiting for a client blocks nobody. Stop is checked and
        // the socket recorded under one lock: a connection arriving during shutdown is either in
        // Open for the destructor to shut down or closed here.
        std::lock_guard<std::mutex> lock(S.Lock);
        if (S.Stop) {
            if (http) httpClose(http);
            break;
        }
        if (!http) continue;
        S.Open.insert(httpGetFd(http));
        S.Connections.emplace_back([&S, http] { Serve(S, http); });
    }
    // The loop's lock is released by now, as it must be: each connection thread takes Lock to
    // leave Open, and joining while holding it would never end.
    for (std::thread& t : S.Connections) t.join();
}

}  // namespace

TFakePrintSystem::TFakePrintSystem(const std::vector<TPrinter>& Printers) : FState(std::make_unique<TState>()) {
    if (Printers.empty()) qFatal("the test's print system has no printer");
    FState->Printers = Printers;
    FState->Listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at zero, so the system picks a free one, and getsockname writes it back
    // into address.
    if (FState->Listener < 0 || bind(FState->Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(FState->Listener, 8) != 0 ||
        getsockname(FState->Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("the test's print system could not listen");
    FState->Port = ntohs(address.sin_port);
    // Started only once Listener and Port are set. The socket already listens, so a client that
    // connects before the thread runs waits in the backlog.
    FState->Acceptor = std::thread([s = FState.get()] { Accept(*s); });
    cupsSetServer(QStringLiteral("127.0.0.1:%1").arg(FState->Port).toUtf8());
}

TFakePrintSystem::~TFakePrintSystem() {
    // The thread's own print calls go back to the machine's print system
    // (and drop their connection to this one).
    cupsSetServer(nullptr);
    {
        // Stop is set before any socket is shut down, so the woken acceptor sees it and leaves its
        // loop. The lock must end with this block, since the threads need it to finish.
        std::lock_guard<std::mutex> lock(FState->Lock);
        FState->Stop = true;
        for (int fd : FState->Open) shutdown(fd, SHUT_RDWR);
    }
    shutdown(FState->Listener, SHUT_RDWR);
    FState->Acceptor.join();
    // Closed after the join, so the acceptor never calls accept on a number that may already
    // belong to another socket.
    close(FState->Listener);
}

// Returns a copy taken under the lock. A job made by Create-Job can show here before its document
// has arrived.
std::vector<TFakePrintSystem::TJob> TFakePrintSystem::Jobs() const {
    std::lock_guard<std::mutex> lock(FState->Lock);
    return FState->Jobs;
}

// Replaces what File held. The flush brings a late write error into the result; an empty document
// gives an empty file and true.
bool TFakePrintSystem::TJob::SaveDocument(const QString& File) const {
    QFile f(File);
    return f.open(QIODevice::WriteOnly) && f.write(Document) == Document.size() && f.flush();
}

// Counts for jobs submitted afterwards; those already queued stay and can still receive their
// documents. An unknown name changes nothing.
void TFakePrintSystem::SetAccepting(const QString& Printer, bool Accepting) {
    std::lock_guard<std::mutex> lock(FState->Lock);
    if (TPrinter* p = Find(*FState, Printer)) p->Accepting = Accepting;
}

// CUPS takes a server name that begins with a slash as a local socket's path; with no socket
// there, connecting fails at once.
TNoPrintSystem::TNoPrintSystem() { cupsSetServer("/nonexistent-print-system/cups.sock"); }

// Goes back to the default server, not to one set before, so a TFakePrintSystem still alive on
// this thread would no longer be reached.
TNoPrintSystem::~TNoPrintSystem() { cupsSetServer(nullptr); }
