// The D2XX-style calls over libftdi1.
//
// Each open device has a libftdi context of its own. libftdi has no receive
// queue to ask about, so the bytes the chip has sent are drained into a queue
// of ours by short reads (each returns once the chip reports, after its
// latency timer, with or without data); the queue size and FT_Read are
// served from that queue.
//
// A failing call is told apart from a device that went away by asking libusb
// whether the device is still there: a gone device answers FT_IO_ERROR from
// then on, anything else FT_OTHER_ERROR (or the call's own status).
#include "platform/usb/FTD2XX.h"

#include <ftdi.h>
#include <libusb.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Bound of our receive queue: what a chip can send while nobody reads.
constexpr std::size_t QueueLimit = 64 * 1024;
// Errors of libftdi calls: its own "device unavailable" code.
constexpr int FtdiNoDevice = -666;

// libftdi works out the chip type while opening a device, so this mapping is meant for the type of
// an opened context. Chip types without a case here come out as FT_DEVICE_UNKNOWN.
DWORD DeviceType(ftdi_chip_type t) {
    switch (t) {
        case TYPE_AM: return FT_DEVICE_AM;
        case TYPE_BM: return FT_DEVICE_BM;
        case TYPE_2232C: return FT_DEVICE_2232C;
        case TYPE_R: return FT_DEVICE_232R;
        case TYPE_2232H: return FT_DEVICE_2232H;
        case TYPE_4232H: return FT_DEVICE_4232H;
        case TYPE_232H: return FT_DEVICE_232H;
        case TYPE_230X: return FT_DEVICE_X_SERIES;
        default: return FT_DEVICE_UNKNOWN;
    }
}

// Owns a libftdi context for the length of one bus listing. Ctx stays null when ftdi_new fails,
// which Find checks before use. Copying is deleted because two owners would free the same context
// twice.
struct TContext {
    ftdi_context* Ctx = nullptr;
    explicit TContext() : Ctx(ftdi_new()) {}
    ~TContext() {
        if (Ctx) ftdi_free(Ctx);
    }
    TContext(const TContext&) = delete;
    TContext& operator=(const TContext&) = delete;
};

// Owns the result of one bus scan. The list holds the references that keep its devices alive, so a
// pointer from At is borrowed and good only as long as the list is.
struct TDeviceList {
    ftdi_device_list* List = nullptr;
    int Count = 0;
    ~TDeviceList() {
        if (List) ftdi_list_free(&List);
    }
    // Walks i links from the head and gives null past the end: with two entries, At(1) is the
    // second and At(2) has stepped onto the null after it.
    libusb_device* At(int i) const {
        ftdi_device_list* p = List;
        for (int k = 0; p && k < i; ++k) p = p->next;
        return p ? p->dev : nullptr;
    }
};

// Turns a libusb code into the errno that DeviceProblem reports; codes without an errno of their
// own here become EIO.
int ErrnoOf(int libusbError) {
    switch (libusbError) {
        case LIBUSB_ERROR_ACCESS: return EACCES;
        case LIBUSB_ERROR_NO_DEVICE: return ENODEV;
        case LIBUSB_ERROR_NOT_FOUND: return ENOENT;
        case LIBUSB_ERROR_BUSY: return EBUSY;
        case LIBUSB_ERROR_NO_MEM: return ENOMEM;
        case LIBUSB_ERROR_NOT_SUPPORTED: return ENOTSUP;
        default: return EIO;
    }
}

// Bus number in the high part, device address in the low byte: bus 3, address 7 gives 0x0307. The
// system hands out a new address on replugging, so the value identifies a device only while it
// stays plugged in.
DWORD LocationOf(libusb_device* dev) {
    return (static_cast<DWORD>(libusb_get_bus_number(dev)) << 8) | libusb_get_device_address(dev);
}

// Vendor id in the upper 16 bits, product id in the lower: 0x0403 and 0x6001 give 0x04036001. An
// unreadable descriptor gives 0.
DWORD IdOf(libusb_device* dev) {
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(dev, &d) != 0) return 0;
    return (static_cast<DWORD>(d.idVendor) << 16) | d.idProduct;
}

class TLibFtdiBackend : public TFtBackend {
public:
    // Handles the program left open are closed here, since TDevice has no destructor that would
    // release its context.
    ~TLibFtdiBackend() override {
        for (auto& [h, d] : FOpen) CloseContext(d);
    }

    // Scans the bus anew on each call. Count is written only on success.
    FT_STATUS DeviceCount(DWORD& Count) override {
        TContext c;
        TDeviceList list;
        const FT_STATUS s = Find(c, list);
        if (s == FT_OK) Count = static_cast<DWORD>(list.Count);
        return s;
    }

    // The index refers to a listing made in this very call, so the same index can mean another
    // device once something is plugged or unplugged between two calls.
    FT_STATUS DeviceNode(DWORD Index, FT_DEVICE_LIST_INFO_NODE& Node) override {
        TContext c;
        TDeviceList list;
        libusb_device* dev = nullptr;
        if (const FT_STATUS s = Listed(Index, c, list, dev); s != FT_OK) return s;
        Node.ID = IdOf(dev);
        Node.LocId = LocationOf(dev);
        Node.Type = FT_DEVICE_UNKNOWN;
        // A device we hold is described from its open context, without opening it a second time.
        // Its texts are not filled in; GetDeviceInfo reads them through the handle.
        if (const DWORD h = HeldAt(Node.LocId)) {
            Node.Flags |= FT_FLAGS_OPENED;
            Node.Type = DeviceType(FOpen[h].Ctx->type);
            Node.ftHandle = h;
            return FT_OK;
        }
        char desc[FT_DescriptionSize] = {}, serial[FT_SerialNumberSize] = {};
        // This call opens the device for itself and closes it again. When it fails, ID, LocId and
        // Type are already set and the texts are as the caller passed them.
        if (ftdi_usb_get_strings(c.Ctx, dev, nullptr, 0, desc, sizeof desc, serial, sizeof serial) != 0)
            return FT_OTHER_ERROR;  // the device is busy or not ours to read
        FT_CopyText(Node.Description, FT_DescriptionSize, desc);
        FT_CopyText(Node.SerialNumber, FT_SerialNumberSize, serial);
        return FT_OK;
    }

    // The returned status tells only whether the index was found; what keeps the device from being
    // read goes into Problem.Error. That field is left untouched when there is no problem, so the
    // caller has to clear it first.
    FT_STATUS DeviceProblem(DWORD Index, FT_DEVICE_PROBLEM& Problem) override {
        TContext c;
        TDeviceList list;
        libusb_device* dev = nullptr;
        if (const FT_STATUS s = Listed(Index, c, list, dev); s != FT_OK) return s;
        Problem.ID = IdOf(dev);
        // Bus and address are padded to three digits as in the Linux device tree: bus 3, address 7
        // gives /dev/bus/usb/003/007.
        std::snprintf(Problem.Path, sizeof Problem.Path, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(dev),
                      libusb_get_device_address(dev));
        if (HeldAt(LocationOf(dev))) return FT_OK;  // ours
        // Reading the texts opens the device first; its own answer tells
        // why that fails (libftdi's says only that it did).
        libusb_device_handle* handle = nullptr;
        const int r = libusb_open(dev, &handle);
        if (r != 0) {
            Problem.Error = ErrnoOf(r);
            return FT_OK;
        }
        // The probe handle has done its work once the open succeeded; it is released before
        // libftdi opens the device itself for the texts.
        libusb_close(handle);
        char desc[FT_DescriptionSize] = {}, serial[FT_SerialNumberSize] = {};
        if (ftdi_usb_get_strings(c.Ctx, dev, nullptr, 0, desc, sizeof desc, serial, sizeof serial) != 0)
            Problem.Error = EIO;
        return FT_OK;
    }

    // Which selects the key: 0 takes the Index-th device of the listing, FT_OPEN_BY_LOCATION
    // compares locations, FT_OPEN_BY_SERIAL_NUMBER compares serial numbers, and other values
    // compare descriptions. Handle stays 0 unless the open succeeds.
    FT_STATUS Open(DWORD Which, const char* Text, DWORD Location, int Index, DWORD& Handle) override {
        Handle = 0;
        TDevice d;
        d.Ctx = ftdi_new();
        if (!d.Ctx) return FT_INSUFFICIENT_RESOURCES;
        TDeviceList list;
        // The listing is made with the context that will own the device, because a libusb device
        // belongs to the libusb context that found it. Vendor and product 0 ask libftdi for its
        // default set of ids.
        const int n = ftdi_usb_find_all(d.Ctx, &list.List, 0, 0);
        if (n < 0) {
            CloseContext(d);
            return FT_OTHER_ERROR;
        }
        list.Count = n;
        libusb_device* found = nullptr;
        // Stops at the first match, so of several devices with the same text the one listed first
        // is opened.
        for (int i = 0; i < n && !found; ++i) {
            libusb_device* dev = list.At(i);
            if (Which == 0) {
                if (i == Index) found = dev;
            } else if (Which == FT_OPEN_BY_LOCATION) {
                if (LocationOf(dev) == Location) found = dev;
            } else {
                char desc[256] = {}, serial[256] = {};
                // A device whose texts cannot be read is passed over instead of ending the search.
                // It can still be opened by index or location, as those two do not need the texts.
                if (ftdi_usb_get_strings(d.Ctx, dev, nullptr, 0, desc, sizeof desc, serial, sizeof serial) != 0)
                    continue;
                const char* own = Which == FT_OPEN_BY_SERIAL_NUMBER ? serial : desc;
                if (Text && std::strcmp(own, Text) == 0) found = dev;
            }
        }
        if (!found) {
            CloseContext(d);
            return FT_DEVICE_NOT_FOUND;
        }
        // From here the device is known to exist, so a failure is reported as FT_DEVICE_NOT_OPENED
        // and not as a missing device.
        if (ftdi_usb_open_dev(d.Ctx, found) != 0) {
            CloseContext(d);
            return FT_DEVICE_NOT_OPENED;
        }
        d.Location = LocationOf(found);
        // Tells CloseContext that the USB side has to be closed too before the context is freed.
        d.Opened = true;
        // Handles count up and a closed one is not given out again by Close, so a stale handle is
        // answered with FT_INVALID_HANDLE and does not reach a newer device.
        Handle = FNext++;
        // Ownership of the context passes to the map entry. The local d still holds the pointer
        // after the move, which does no harm because TDevice frees nothing by itself.
        FOpen[Handle] = std::move(d);
        return FT_OK;
    }

    // Looks the handle up directly and not through Use, so that a device marked gone can still be
    // closed and its context released.
    FT_STATUS Close(DWORD Handle) override {
        const auto it = FOpen.find(Handle);
        if (it == FOpen.end()) return FT_INVALID_HANDLE;
        CloseContext(it->second);
        FOpen.erase(it);
        return FT_OK;
    }

    // Returned is counted on from the value passed in, so the caller has to start it at 0. Running
    // out of time is no error: asking for 10 bytes with 4 queued and a time-out of 100 ms returns
    // FT_OK with Returned 4 after roughly 100 ms.
    FT_STATUS Read(DWORD Handle, Byte* Buffer, DWORD Count, DWORD& Returned) override {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(d->ReadTimeout);
        for (;;) {
            // The queue is emptied before the clock is looked at, so bytes fetched by the last
            // Drain are still handed over when the deadline has passed meanwhile.
            while (Returned < Count && !d->Queue.empty()) {
                Buffer[Returned++] = d->Queue.front();
                d->Queue.pop_front();
            }
            if (Returned >= Count) return FT_OK;
            // A read time-out of 0 waits without end, as the driver does.
            if (d->ReadTimeout != 0 && SteadyClock::now() >= deadline) return FT_OK;
            // On failure the bytes already copied remain in Buffer and are counted in Returned. A
            // Drain begun just before the deadline may end a little after it.
            if (const FT_STATUS s = Drain(*d); s != FT_OK) return s;
        }
    }

    // Written is set only when the transfer succeeds; on failure, and for a Count of 0, it keeps
    // the caller's value. The time limit is the one SetTimeouts put into the context.
    FT_STATUS Write(DWORD Handle, const Byte* Buffer, DWORD Count, DWORD& Written) override {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        if (Count == 0) return FT_OK;
        const int r = ftdi_write_data(d->Ctx, Buffer, static_cast<int>(Count));
        if (r < 0) return Failed(*d, r, FT_OTHER_ERROR);
        Written = static_cast<DWORD>(r);
        return FT_OK;
    }

    FT_STATUS ResetDevice(DWORD Handle) override {
        return Call(Handle, [](TDevice& d) {
            // Bytes queued here were received before the reset and must not be read as if they
            // came after it. They are dropped even if the reset request then fails.
            d.Queue.clear();
            return ftdi_usb_reset(d.Ctx);
        });
    }

    FT_STATUS Purge(DWORD Handle, DWORD Mask) override {
        return Call(Handle, [Mask](TDevice& d) {
            // Received bytes can sit in our queue as well as in libftdi's buffer and the chip, so
            // both steps are needed; clearing one alone would let old bytes turn up in the next
            // Read. If this flush fails, the transmit side is not flushed.
            if (Mask & FT_PURGE_RX) {
                d.Queue.clear();
                if (const int r = ftdi_tciflush(d.Ctx); r < 0) return r;
            }
            if (Mask & FT_PURGE_TX) return ftdi_tcoflush(d.Ctx);
            return 0;
        });
    }

    // Not done through Call, because libftdi's -1 means that the rate itself cannot be set and has
    // a status of its own, while Call would report FT_OTHER_ERROR.
    FT_STATUS SetBaudRate(DWORD Handle, DWORD Baud) override {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        const int r = ftdi_set_baudrate(d->Ctx, static_cast<int>(Baud));
        if (r == -1) return FT_INVALID_BAUD_RATE;
        // A refused request of a device still there is no lost device.
        return r < 0 ? Failed(*d, r, FT_OTHER_ERROR) : FT_OK;
    }

    FT_STATUS SetDataCharacteristics(DWORD Handle, Byte WordLength, Byte StopBits, Byte Parity) override {
        // The settings are kept in the device record because SetBreak has to send them again. They
        // stay recorded even when the request fails.
        return Call(Handle, [=](TDevice& d) {
            d.Bits = WordLength;
            d.Stop = StopBits;
            d.Parity = Parity;
            return ApplyLine(d);
        });
    }

    // Sends nothing to the device: the read time-out is applied by the loop in Read, the write
    // time-out by libftdi's transfers.
    FT_STATUS SetTimeouts(DWORD Handle, DWORD ReadTimeout, DWORD WriteTimeout) override {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        d->ReadTimeout = ReadTimeout;
        // libusb takes a time-out of 0 as no limit, so 0 is replaced by 5000 ms and not passed on.
        d->Ctx->usb_write_timeout = WriteTimeout == 0 ? 5000 : static_cast<int>(WriteTimeout);
        return FT_OK;
    }

    FT_STATUS GetQueueStatus(DWORD Handle, DWORD& RxBytes) override {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        // One Drain per call, so the call can last about one latency period when nothing arrives.
        // The result counts the whole queue, older bytes included, so a Read of that many bytes is
        // served without touching USB.
        if (const FT_STATUS s = Drain(*d); s != FT_OK) return s;
        RxBytes = static_cast<DWORD>(d->Queue.size());
        return FT_OK;
    }

    // SerialNumber and Description must have room for FT_SerialNumberSize and FT_DescriptionSize
    // characters.
    FT_STATUS GetDeviceInfo(DWORD Handle, DWORD& Type, DWORD& ID, char* SerialNumber, char* Description) override {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        libusb_device* dev = libusb_get_device(d->Ctx->usb_dev);
        Type = DeviceType(d->Ctx->type);
        ID = IdOf(dev);
        // This variant reads through the handle that is already open. The plain
        // ftdi_usb_get_strings closes the device when it is done, which would cut off the open
        // handle.
        const int r = ftdi_usb_get_strings2(d->Ctx, dev, nullptr, 0, Description, FT_DescriptionSize, SerialNumber,
                                            FT_SerialNumberSize);
        return r < 0 ? Failed(*d, r, FT_OTHER_ERROR) : FT_OK;
    }

    FT_STATUS SetFlowControl(DWORD Handle, Word Flow, Byte Xon, Byte Xoff) override {
        return Call(Handle, [=](TDevice& d) {
            // The flow-control codes are the chip's own request values.
            if (Flow == FT_FLOW_XON_XOFF) return ftdi_setflowctrl_xonxoff(d.Ctx, Xon, Xoff);
            return ftdi_setflowctrl(d.Ctx, Flow);
        });
    }

    // Which 0 is RTS, any other value DTR.
    FT_STATUS SetModemLine(DWORD Handle, int Which, bool On) override {
        return Call(Handle, [=](TDevice& d) {
            return Which == 0 ? ftdi_setrts(d.Ctx, On ? 1 : 0) : ftdi_setdtr(d.Ctx, On ? 1 : 0);
        });
    }

    FT_STATUS GetModemStatus(DWORD Handle, DWORD& Status) override {
        // Capturing Status by reference works because Call runs the function before it returns.
        // Status is overwritten on failure as well.
        return Call(Handle, [&Status](TDevice& d) {
            unsigned short s = 0;
            const int r = ftdi_poll_modem_status(d.Ctx, &s);
            // Modem lines in the low byte, line status in the next, as the
            // chip reports them.
            Status = s;
            return r;
        });
    }

    // The event character goes first; if the chip refuses it, the error character is not sent and
    // the first failure is reported.
    FT_STATUS SetChars(DWORD Handle, Byte Ev, Byte EvOn, Byte Err, Byte ErrOn) override {
        return Call(Handle, [=](TDevice& d) {
            const int r = ftdi_set_event_char(d.Ctx, Ev, EvOn);
            return r < 0 ? r : ftdi_set_error_char(d.Ctx, Err, ErrOn);
        });
    }

    // The break state travels in the same request as word length, stop bits and parity, so all of
    // them are sent again. Since Break is recorded, a later SetDataCharacteristics keeps the line
    // in break until it is switched off here.
    FT_STATUS SetBreak(DWORD Handle, bool On) override {
        return Call(Handle, [On](TDevice& d) {
            d.Break = On;
            return ApplyLine(d);
        });
    }

    FT_STATUS PortControl(DWORD Handle, int Which) override {
        if (Which != 2) return FT_NOT_SUPPORTED;  // the in-task and port cycling are Windows driver matters
        // libusb's error codes are negative like those of libftdi, so Call's test for failure fits
        // this request too.
        return Call(Handle, [](TDevice& d) { return libusb_reset_device(d.Ctx->usb_dev); });
    }

    // Answers with the version of libusb, one byte each for minor and micro: 1.2.3 gives
    // 0x00010203. The handle does not affect the number but must still be valid.
    FT_STATUS DriverVersion(DWORD Handle, DWORD& Version) override {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        const libusb_version* v = libusb_get_version();
        Version = (static_cast<DWORD>(v->major) << 16) | (static_cast<DWORD>(v->minor) << 8) | (v->micro & 0xFF);
        return FT_OK;
    }

    FT_STATUS LibraryVersion(DWORD& Version) override {
        const ftdi_version_info v = ftdi_get_library_version();
        Version = (static_cast<DWORD>(v.major) << 16) | (static_cast<DWORD>(v.minor) << 8) | (v.micro & 0xFF);
        return FT_OK;
    }

    // Works in stages on the context: the raw image is read from the chip, decoded into libftdi's
    // structure, and the fields are then taken from that structure. A decode failure is reported
    // as FT_EEPROM_NOT_PROGRAMMED, apart from a failed read.
    FT_STATUS EERead(DWORD Handle, FT_PROGRAM_DATA& Data) override {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        if (const int r = ftdi_read_eeprom(d->Ctx); r < 0) return Failed(*d, r, FT_EEPROM_READ_FAILED);
        if (ftdi_eeprom_decode(d->Ctx, 0) < 0) return FT_EEPROM_NOT_PROGRAMMED;
        char mnf[FT_ManufacturerSize] = {}, prod[FT_DescriptionSize] = {}, serial[FT_SerialNumberSize] = {};
        ftdi_eeprom_get_strings(d->Ctx, mnf, sizeof mnf, prod, sizeof prod, serial, sizeof serial);
        FT_CopyText(Data.Manufacturer, FT_ManufacturerSize, mnf);
        FT_CopyText(Data.ManufacturerId, FT_ManufacturerIdSize, "");  // libftdi keeps no such prefix
        FT_CopyText(Data.Description, FT_DescriptionSize, prod);
        FT_CopyText(Data.SerialNumber, FT_SerialNumberSize, serial);
        int v = 0;
        // Each value is stored only if libftdi can supply it; otherwise the field keeps what the
        // caller had in it.
        if (ftdi_get_eeprom_value(d->Ctx, VENDOR_ID, &v) == 0) Data.VendorId = static_cast<Word>(v);
        if (ftdi_get_eeprom_value(d->Ctx, PRODUCT_ID, &v) == 0) Data.ProductId = static_cast<Word>(v);
        if (ftdi_get_eeprom_value(d->Ctx, MAX_POWER, &v) == 0) Data.MaxPower = static_cast<Word>(v);
        // The sense is reversed: libftdi records "not plug and play", the record "plug and play",
        // so 0 becomes 1. EEProgram turns it back.
        if (ftdi_get_eeprom_value(d->Ctx, IS_NOT_PNP, &v) == 0) Data.PnP = v ? 0 : 1;
        if (ftdi_get_eeprom_value(d->Ctx, SELF_POWERED, &v) == 0) Data.SelfPowered = static_cast<Word>(v);
        if (ftdi_get_eeprom_value(d->Ctx, REMOTE_WAKEUP, &v) == 0) Data.RemoteWakeup = static_cast<Word>(v);
        return FT_OK;
    }

    // Changes are collected in the context and reach the chip only with ftdi_write_eeprom at the
    // end, so a failure in an earlier step leaves the stored content as it was.
    FT_STATUS EEProgram(DWORD Handle, const FT_PROGRAM_DATA& Data) override {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        // Start from what the chip holds, so that the values the record does
        // not carry stay as they are.
        if (const int r = ftdi_read_eeprom(d->Ctx); r < 0) return Failed(*d, r, FT_EEPROM_READ_FAILED);
        // Defaults are set up only if the present content does not decode, as with a blank EEPROM;
        // the call fails when that is impossible too.
        if (ftdi_eeprom_decode(d->Ctx, 0) < 0 &&
            ftdi_eeprom_initdefaults(d->Ctx, nullptr, nullptr, nullptr) < 0)
            return FT_EEPROM_NOT_PROGRAMMED;
        if (ftdi_eeprom_set_strings(d->Ctx, Data.Manufacturer, Data.Description, Data.SerialNumber) < 0)
            return FT_INVALID_PARAMETER;
        ftdi_set_eeprom_value(d->Ctx, VENDOR_ID, Data.VendorId);
        ftdi_set_eeprom_value(d->Ctx, PRODUCT_ID, Data.ProductId);
        ftdi_set_eeprom_value(d->Ctx, MAX_POWER, Data.MaxPower);
        ftdi_set_eeprom_value(d->Ctx, IS_NOT_PNP, Data.PnP ? 0 : 1);
        ftdi_set_eeprom_value(d->Ctx, SELF_POWERED, Data.SelfPowered);
        ftdi_set_eeprom_value(d->Ctx, REMOTE_WAKEUP, Data.RemoteWakeup);
        // Turns the edited values into the raw image, checksum included. It has to come after the
        // last value is set and before the write, which sends the image and not the values.
        if (ftdi_eeprom_build(d->Ctx) < 0) return FT_INVALID_PARAMETER;
        if (const int r = ftdi_write_eeprom(d->Ctx); r < 0) return Failed(*d, r, FT_EEPROM_WRITE_FAILED);
        return FT_OK;
    }

    // Writes a single word as given. No image is built as in EEProgram, so a checksum stored in
    // the EEPROM is not brought up to date.
    FT_STATUS WriteEE(DWORD Handle, DWORD Offset, Word Value) override {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        const int r = ftdi_write_eeprom_location(d->Ctx, static_cast<int>(Offset), Value);
        return r < 0 ? Failed(*d, r, FT_EEPROM_WRITE_FAILED) : FT_OK;
    }

    // Offset counts 16-bit words, not bytes. Value is changed only on success.
    FT_STATUS ReadEE(DWORD Handle, DWORD Offset, Word& Value) override {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        unsigned short v = 0;
        const int r = ftdi_read_eeprom_location(d->Ctx, static_cast<int>(Offset), &v);
        if (r < 0) return Failed(*d, r, FT_EEPROM_READ_FAILED);
        Value = v;
        return FT_OK;
    }

    FT_STATUS EraseEE(DWORD Handle) override {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        const int r = ftdi_erase_eeprom(d->Ctx);
        return r < 0 ? Failed(*d, r, FT_EEPROM_ERASE_FAILED) : FT_OK;
    }

    // The user area's place differs per chip and libftdi offers no reading
    // of it; the three user-area calls answer FT_NOT_SUPPORTED here.

    FT_STATUS GetLatencyTimer(DWORD Handle, Byte& Latency) override {
        return Call(Handle, [&Latency](TDevice& d) {
            unsigned char v = 0;
            const int r = ftdi_get_latency_timer(d.Ctx, &v);
            Latency = v;
            return r;
        });
    }

    // libftdi refuses 0, which surfaces as FT_OTHER_ERROR. The value also governs how long a Drain
    // waits on a silent chip.
    FT_STATUS SetLatencyTimer(DWORD Handle, Byte Latency) override {
        return Call(Handle, [Latency](TDevice& d) { return ftdi_set_latency_timer(d.Ctx, Latency); });
    }

    // Returns the present levels of the pins, not the mode last set with SetBitMode.
    FT_STATUS GetBitMode(DWORD Handle, Byte& Mode) override {
        return Call(Handle, [&Mode](TDevice& d) {
            unsigned char v = 0;
            const int r = ftdi_read_pins(d.Ctx, &v);
            Mode = v;
            return r;
        });
    }

    FT_STATUS SetBitMode(DWORD Handle, Byte Mask, Byte Enable) override {
        return Call(Handle, [=](TDevice& d) { return ftdi_set_bitmode(d.Ctx, Mask, Enable); });
    }

    // A 0 leaves that direction's transfer size as it is. If the read size is refused, the write
    // size is not attempted.
    FT_STATUS SetUSBParameters(DWORD Handle, DWORD In, DWORD Out) override {
        return Call(Handle, [=](TDevice& d) {
            const int r = In ? ftdi_read_data_set_chunksize(d.Ctx, In) : 0;
            return r < 0 ? r : (Out ? ftdi_write_data_set_chunksize(d.Ctx, Out) : 0);
        });
    }

private:
    // State of one open handle. The context is released by CloseContext and not by a destructor,
    // so each way of dropping a record has to call that first.
    struct TDevice {
        ftdi_context* Ctx = nullptr;
        bool Opened = false;
        // Set by Failed and not cleared again: from then on Use answers FT_IO_ERROR without trying
        // USB, until the handle is closed.
        bool Gone = false;
        DWORD Location = 0;
        std::deque<Byte> Queue;
        DWORD ReadTimeout = 0;
        Byte Bits = FT_BITS_8, Stop = FT_STOP_BITS_1, Parity = FT_PARITY_NONE;
        bool Break = false;
    };
    std::map<DWORD, TDevice> FOpen;
    // Starts at 1 because HeldAt uses 0 for "no handle".
    DWORD FNext = 1;

    // The USB device is closed before its context is freed. Clearing Ctx makes a second call on
    // the same record do nothing.
    static void CloseContext(TDevice& d) {
        if (!d.Ctx) return;
        if (d.Opened) ftdi_usb_close(d.Ctx);
        ftdi_free(d.Ctx);
        d.Ctx = nullptr;
        d.Opened = false;
    }

    static FT_STATUS Find(TContext& c, TDeviceList& list) {
        if (!c.Ctx) return FT_OTHER_ERROR;  // no USB subsystem to ask
        const int n = ftdi_usb_find_all(c.Ctx, &list.List, 0, 0);
        if (n < 0) return FT_OTHER_ERROR;
        list.Count = n;
        return FT_OK;
    }

    // Device Index of a listing made now (kept in list).
    static FT_STATUS Listed(DWORD Index, TContext& c, TDeviceList& list, libusb_device*& dev) {
        // The caller supplies c and list because dev is borrowed from them; it must not be used
        // after they are destroyed.
        if (const FT_STATUS s = Find(c, list); s != FT_OK) return s;
        dev = static_cast<int>(Index) < list.Count ? list.At(static_cast<int>(Index)) : nullptr;
        return dev ? FT_OK : FT_DEVICE_NOT_FOUND;
    }

    // The handle of the device at Location that this program holds open; 0
    // when it holds none there.
    DWORD HeldAt(DWORD Location) const {
        // Gone devices are skipped, as their address may since have been given to another device.
        for (const auto& [h, d] : FOpen)
            if (!d.Gone && d.Ctx && d.Location == Location) return h;
        return 0;
    }

    // Sends the complete recorded line setting. A word length other than 7 is sent as 8 bits and a
    // stop code other than FT_STOP_BITS_2 as one stop bit. Parity is cast, relying on both
    // libraries numbering the parities alike.
    static int ApplyLine(TDevice& d) {
        const ftdi_stopbits_type stop = d.Stop == FT_STOP_BITS_2 ? STOP_BIT_2 : STOP_BIT_1;
        return ftdi_set_line_property2(d.Ctx, d.Bits == FT_BITS_7 ? BITS_7 : BITS_8, stop,
                                       static_cast<ftdi_parity_type>(d.Parity), d.Break ? BREAK_ON : BREAK_OFF);
    }

    // Gatekeeper of the calls that take a handle, apart from Close. The pointer stays valid until
    // that handle is closed, since opening or closing other devices does not move the entries of a
    // std::map.
    FT_STATUS Use(DWORD Handle, TDevice*& d) {
        const auto it = FOpen.find(Handle);
        if (it == FOpen.end()) return FT_INVALID_HANDLE;
        if (it->second.Gone) return FT_IO_ERROR;
        d = &it->second;
        return FT_OK;
    }

    // Status of a failed libftdi call: FT_IO_ERROR once the device is gone,
    // else the call's own failure status.
    static FT_STATUS Failed(TDevice& d, int code, FT_STATUS otherwise) {
        // These signs settle the matter without another request; with any other code the device is
        // asked below, and only an answer of "no device" counts as gone.
        bool gone = code == FtdiNoDevice || code == LIBUSB_ERROR_NO_DEVICE || !d.Ctx->usb_dev;
        if (!gone) {
            int config = 0;
            gone = libusb_get_configuration(d.Ctx->usb_dev, &config) == LIBUSB_ERROR_NO_DEVICE;
        }
        if (gone) {
            d.Gone = true;
            return FT_IO_ERROR;
        }
        return otherwise;
    }

    // Common frame for requests whose failure needs no status of its own: f returns a libftdi or
    // libusb result, negative for failure. Methods that need a special status use Use and Failed
    // directly.
    template <typename F>
    FT_STATUS Call(DWORD Handle, F f) {
        TDevice* d = nullptr;
        if (const FT_STATUS s = Use(Handle, d); s != FT_OK) return s;
        const int r = f(*d);
        return r < 0 ? Failed(*d, r, FT_OTHER_ERROR) : FT_OK;
    }

    // One short read of what the chip has sent, into the queue.
    static FT_STATUS Drain(TDevice& d) {
        // A full queue is not an error: nothing is fetched until Read has made room.
        if (d.Queue.size() >= QueueLimit) return FT_OK;
        Byte buf[512];
        const int r = ftdi_read_data(d.Ctx, buf, sizeof buf);
        if (r == LIBUSB_ERROR_TIMEOUT) return FT_OK;  // nothing came
        if (r < 0) return Failed(d, r, FT_OTHER_ERROR);
        // Keeps the queue within QueueLimit: with 65400 bytes held there is room for 136, so of
        // 200 arriving bytes the first 136 are kept.
        const std::size_t room = QueueLimit - d.Queue.size();
        const std::size_t take = static_cast<std::size_t>(r) < room ? static_cast<std::size_t>(r) : room;
        d.Queue.insert(d.Queue.end(), buf, buf + take);
        return FT_OK;
    }
};

}  // namespace

std::shared_ptr<TFtBackend> MakeLibFtdiBackend() {
    return std::make_shared<TLibFtdiBackend>();
}
