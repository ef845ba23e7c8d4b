/*
 * Exposes CUPS destinations as printers and sends finished documents to them through libcups.
 * Every call opens its own server connection through Connection, which closes it on return, and
 * looks up the named destination through Destination, which frees what libcups allocated.
 * cupsDestinations lists the queues and gives each printer a page setup built from the
 * destination's default resolution and media, falling back to 300 dpi and A4. print creates a job,
 * starts one PDF document, streams the spool file in chunks and finishes it, cancelling the job if
 * a step after creation fails; it returns 0 or a Windows error code.
 */
#include "printing/cups_printer.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <cstdio>
#include <vector>
#include <winerror.h>

namespace printing {

namespace {

constexpr int kConnectMilliseconds = 2000;
// Once connected, each reply may take this many seconds before the call waiting for it fails.
constexpr double kReplySeconds = 10.0;
// Used for both directions when the destination reports no usable resolution.
constexpr int kFallbackDpi = 300;
// ISO A4, for a destination that reports no default media.
constexpr int kA4Width = 21000;
// Both values are in hundredths of a millimetre, the unit of cups_size_t: 21000 is 210 mm.
constexpr int kA4Length = 29700;

// Owns one HTTP connection; http stays null when connecting fails, so callers must check it. It is
// not copyable, so the handle is closed exactly once.
struct Connection {
    http_t* http = nullptr;
    Connection() {
        http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                            kConnectMilliseconds, nullptr);
        if (http) httpSetTimeout(http, kReplySeconds, nullptr, nullptr);
    }
    ~Connection() {
        if (http) httpClose(http);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

// Either pointer may stay null, and info is fetched only when dest was found; the destructor frees
// info before the dest it was copied from.
struct Destination {
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    Destination(http_t* http, const char* name) {
        dest = cupsGetNamedDest(http, name, nullptr);
        if (dest) info = cupsCopyDestInfo(http, dest);
    }
    ~Destination() {
        if (info) cupsFreeDestInfo(info);
        if (dest) cupsFreeDests(1, dest);
    }
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;
};

PageSetup destinationPage(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
    int dpiX = kFallbackDpi;
    int dpiY = kFallbackDpi;
    if (info) {
        if (ipp_attribute_t* res = cupsFindDestDefault(http, dest, info, "printer-resolution")) {
            int y = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            int x = ippGetResolution(res, 0, &y, &units);
            if (units == IPP_RES_PER_CM) {
                // Dots per centimetre to dots per inch, rounded: 118 × 2.54 = 299.72, plus 0.5
                // truncates to 300.
                x = static_cast<int>(x * 2.54 + 0.5);
                y = static_cast<int>(y * 2.54 + 0.5);
            }
            if (y <= 0) y = x;  // one number stands for both directions
            // A non-positive x keeps the fallback for both axes, even if y was valid.
            if (x > 0) {
                dpiX = x;
                dpiY = y;
            }
        }
    }
    cups_size_t size{};
    if (info && cupsGetDestMediaDefault(http, dest, info, 0, &size)) {
        // The fallback is used only when the reported width or length is not positive.
        if (size.width <= 0 || size.length <= 0) {
            // Some destinations name their media without giving its size: the standard
            // media name says it.
            if (pwg_media_t* media = pwgMediaForPWG(size.media)) {
                size.width = media->width;
                size.length = media->length;
            }
        }
        // If the media name is unknown too, the size stays unusable and A4 without margins is used
        // below.
        if (size.width > 0 && size.length > 0)
            return pageSetupFromHundredthsMm(size.width, size.length, size.left, size.top,
                                             size.right, size.bottom, dpiX, dpiY);
    }
    return pageSetupFromHundredthsMm(kA4Width, kA4Length, 0, 0, 0, 0, dpiX, dpiY);
}

}  // namespace

CupsPrinter::CupsPrinter(std::string name, PageSetup setup)
    : name_(std::move(name)), setup_(setup) {}

// An empty document returns 0 without contacting the server. A failed connection gives
// ERROR_NOT_READY, and a missing destination or missing info gives ERROR_INVALID_PRINTER_NAME.
std::uint32_t CupsPrinter::print(const Document& document) {
    if (document.pages.empty()) return 0;
    Connection connection;
    if (!connection.http) return ERROR_NOT_READY;
    Destination destination(connection.http, name_.c_str());
    if (!destination.dest || !destination.info) return ERROR_INVALID_PRINTER_NAME;

    int jobId = 0;
    const char* title = document.name.c_str();
    // IPP statuses above IPP_STATUS_OK_EVENTS_COMPLETE are errors; no job exists yet, so there is
    // nothing to cancel.
    if (cupsCreateDestJob(connection.http, destination.dest, destination.info, &jobId, title, 0,
                          nullptr) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return ERROR_GEN_FAILURE;
    // The final 1 marks this as the job's last document; HTTP_STATUS_CONTINUE means the server is
    // waiting for the document data.
    if (cupsStartDestDocument(connection.http, destination.dest, destination.info, jobId, title,
                              CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
        cupsCancelDestJob(connection.http, destination.dest, jobId);
        return ERROR_GEN_FAILURE;
    }
    // The spooled PDF goes to the server a chunk at a time.
    bool sent = false;
    // If the file cannot be opened, sent stays false and the job is cancelled below.
    if (std::FILE* pdf = std::fopen(document.pdf->path().c_str(), "rb")) {
        std::vector<char> chunk(64 * 1024);
        std::size_t n = 0;
        sent = true;
        // The loop ends at end of file, on a read error or at the first chunk the server does not
        // accept.
        while (sent && (n = std::fread(chunk.data(), 1, chunk.size(), pdf)) > 0)
            sent = cupsWriteRequestData(connection.http, chunk.data(), n) == HTTP_STATUS_CONTINUE;
        // fread returns 0 both at end of file and on a read error, so ferror tells the two apart.
        sent = sent && !std::ferror(pdf);
        std::fclose(pdf);
    }
    if (!sent) {
        // Ends the open document request before the cancel request is sent on the same connection.
        cupsFinishDestDocument(connection.http, destination.dest, destination.info);
        cupsCancelDestJob(connection.http, destination.dest, jobId);
        return ERROR_GEN_FAILURE;
    }
    if (cupsFinishDestDocument(connection.http, destination.dest, destination.info) >
        IPP_STATUS_OK_EVENTS_COMPLETE)
        return ERROR_GEN_FAILURE;
    return 0;
}

// An unreachable server gives no printers and no default name.
CupsDestinations cupsDestinations() {
    CupsDestinations result;
    Connection connection;
    if (!connection.http) return result;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(connection.http, &dests);
    for (int i = 0; i < count; ++i) {
        cups_dest_t* dest = &dests[i];
        if (dest->instance) continue;  // saved option sets of a queue, not queues
        // A null info is passed on, and destinationPage then uses the 300 dpi and A4 fallbacks.
        cups_dinfo_t* info = cupsCopyDestInfo(connection.http, dest);
        result.printers.push_back(std::make_shared<CupsPrinter>(
            dest->name, destinationPage(connection.http, dest, info)));
        if (info) cupsFreeDestInfo(info);
        // Because instances are skipped above, a default that is an instance leaves defaultName
        // empty.
        if (dest->is_default) result.defaultName = dest->name;
    }
    // The names were already copied into strings, so freeing the array here leaves the result
    // intact.
    cupsFreeDests(count, dests);
    return result;
}

}  // namespace printing
