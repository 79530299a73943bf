/*
 * Turns port numbers into device paths and failed opens into sentences for the operator.
 * ComPortDevice looks for a path in the settings and falls back to the numbered system port.
 * PortProblemText takes that path with the failure record of the serial layer and chooses the text
 * by the error code, going into most detail for busy ports and missing rights.
 */
#include "link/ComPorts.h"

#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/serial/SerialPort.h"

#include <cerrno>
#include <cstring>

String ComPortName(int n) {
    return QStringLiteral("COM") + QString::number(n);
}

String ComPortDevice(int n, TCustomIniFile& settings) {
    if (n < 1) return String();
    // A key that is missing, empty or only blanks gives an empty string here and so leads to the
    // default path below.
    const String path = Trim(settings.ReadString(QStringLiteral("Ports"), ComPortName(n), String()));
    if (!path.isEmpty()) return path;
    // Ports count from 1 and devices from 0: COM1 is /dev/ttyS0.
    return QStringLiteral("/dev/ttyS") + QString::number(n - 1);
}

// Reads the settings anew on each call, so a changed assignment holds from the next call on.
String ComPortDevice(int n) {
    if (n < 1) return String();
    TMemIniFile settings(SettingsFileName());
    return ComPortDevice(n, settings);
}

namespace {

// "rw-rw----" of the permission bits.
String ModeText(unsigned mode) {
    String s;
    // Shifts 6, 3 and 0 pick the bits of owner, group and others. For 0640 the digits 6, 4 and 0
    // give "rw-r-----".
    for (int shift = 6; shift >= 0; shift -= 3) {
        s += (mode >> shift) & 4 ? u'r' : u'-';
        s += (mode >> shift) & 2 ? u'w' : u'-';
        s += (mode >> shift) & 1 ? u'x' : u'-';
    }
    return s;
}

String DefaultDevice(int n) {
    return QStringLiteral("/dev/ttyS") + QString::number(n - 1);
}

}  // namespace

String PortProblemText(int n, const String& path, const TSerialOpenFailure& f, bool HeldHere) {
    if (f.Error == 0) return String();
    const String port = ComPortName(n);
    // The path in the failure record goes first; the caller's path serves when the record has
    // none.
    const String device = f.Path.isEmpty() ? path : f.Path;
    const String head = port + QStringLiteral(": ");
    switch (f.Error) {
        case ENOENT: {
            String s = head + QStringLiteral("нет устройства ") + device + u'.';
            // The hint about the settings file is given only for the default path; with another
            // path the operator has already assigned a device.
            if (path == DefaultDevice(n))
                s += QStringLiteral(" Без строки %1= в разделе [Ports] файла Comparison.ini это %2; "
                                    "USB-переходник (/dev/ttyUSB*, /dev/ttyACM*) назначается там.")
                         .arg(port, path);
            return s;
        }
        case ENODEV:
        case ENXIO:
        case EIO:
            return head + QStringLiteral("устройство %1 есть, но порта за ним нет.").arg(device);
        case EBUSY: {
            // Tested before the lock file, since the holder is this program and naming another
            // process would mislead.
            if (HeldHere) return head + QStringLiteral("порт %1 уже открыт этой программой для другого прибора.").arg(device);
            String s = head + QStringLiteral("порт %1 занят другой программой").arg(device);
            if (!f.LockFile.isEmpty()) {
                // The program name may be unknown; then the process number stands alone.
                const String who = f.LockProgram.isEmpty() ? QStringLiteral("процесс %1").arg(f.LockPid)
                                                           : QStringLiteral("%1, процесс %2").arg(f.LockProgram).arg(f.LockPid);
                s += QStringLiteral(" (%1; файл блокировки %2)").arg(who, f.LockFile);
            }
            return s + u'.';
        }
        case EACCES:
        case EPERM: {
            String s = head + QStringLiteral("нет прав на открытие ") + device;
            // Without a group the explanations below have nothing to name, so the sentence ends
            // here.
            if (f.Group.isEmpty()) return s + u'.';
            s += QStringLiteral(" (владелец %1, группа %2, права %3): ").arg(f.Owner, f.Group, ModeText(f.Mode));
            // A group without the rights gives none to its members either.
            if ((f.Mode & 060) != 060)
                return s + QStringLiteral("у группы %1 нет прав на чтение и запись.").arg(f.Group);
            // The tests go from device to user to process, and their order matters: membership
            // helps only if the group has both rights, and a new login helps only if the user is
            // already a member.
            if (!f.UserInGroup && !f.ProcessInGroup)
                return s + QStringLiteral("пользователь %1 не входит в группу %2 (добавить: sudo usermod -aG %2 %1, "
                                          "затем войти в систему заново).")
                               .arg(f.User, f.Group);
            if (!f.ProcessInGroup)
                return s + QStringLiteral("пользователь %1 входит в группу %2, но программа запущена без неё: "
                                          "войдите в систему заново.")
                               .arg(f.User, f.Group);
            return s + QStringLiteral("пользователь %1 в группе %2, но устройство ему закрыто.").arg(f.User, f.Group);
        }
        case ENOTTY:
            return head + QStringLiteral("%1 не терминал (не последовательный порт).").arg(device);
        // Other codes are reported with the system's own text and the number.
        default:
            return head + QStringLiteral("не удалось открыть %1: %2 (код %3).")
                              .arg(device, QString::fromLocal8Bit(std::strerror(f.Error)))
                              .arg(f.Error);
    }
}
