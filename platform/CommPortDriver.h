#pragma once
// A small serial-port driver over the POSIX terminal interface: line settings,
// exclusive open, write with an output timeout, close. Nothing is ever read.
#include <cstddef>
#include <cstdint>
#include <string>

enum TComPortBaudRate { br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200, br38400, br56000, br57600, br115200 };
enum TComPortStopBits { sb1BITS, sb1HALFBITS, sb2BITS };
enum TComPortParity { ptNONE, ptODD, ptEVEN, ptMARK, ptSPACE };
enum TComPortDataBits { db5BITS, db6BITS, db7BITS, db8BITS };
enum TComPortHwHandshaking { hhNONE, hhRTSCTS };
enum TComPortSwHandshaking { shNONE, shXONXOFF };

// Why the last open or write failed.
// NoPort: no port object was set up for the frame.
enum class TPortError { None, NoDevice, PermissionDenied, Busy, WriteTimeout, NoPort, Other };

class TCommPortDriver {
public:
    TCommPortDriver() = default;
    ~TCommPortDriver();
    TCommPortDriver(const TCommPortDriver&) = delete;
    TCommPortDriver& operator=(const TCommPortDriver&) = delete;

    // 0-based port index: index 0 is COM1. The driver keeps it for its owner,
    // which resolves it to Device; it opens Device alone.
    std::uint8_t ComPort = 0;
    // Path of the serial device the next Connect opens.
    std::string Device;
    TComPortBaudRate ComPortSpeed = br9600;
    TComPortStopBits ComPortStopBits = sb1BITS;
    TComPortParity ComPortParity = ptNONE;
    TComPortDataBits ComPortDataBits = db8BITS;
    TComPortHwHandshaking ComPortHwHandshaking = hhNONE;
    TComPortSwHandshaking ComPortSwHandshaking = shNONE;
    bool EnableDTROnOpen = true;
    std::uint32_t ComPortInBufSize = 2048;
    std::uint32_t ComPortOutBufSize = 2048;
    // How long a write waits for room in the output buffer, in ms.
    std::uint32_t OutputTimeout = 4000;

    // Opens the device exclusively and applies the line settings.
    bool Connect();
    bool Connected() const { return fd_ >= 0; }
    // Writes the whole buffer; gives up after OutputTimeout without room.
    bool SendData(const void* data, std::size_t size);
    // Closes the device; output stuck after a timed-out write is discarded, not awaited.
    void Disconnect();
    // After a write that was cut short: once the line takes data again,
    // discards what still waits for it and keeps the line silent for quietMs,
    // so the receiver drops the fragment. False at once, without waiting,
    // while the line is still stuck.
    bool AwaitQuietLine(std::uint32_t quietMs);

    TPortError LastError() const { return lastError_; }
    int LastErrno() const { return lastErrno_; }
    // The device the last Connect tried.
    const std::string& LastDevice() const { return lastDevice_; }

private:
    void Fail(TPortError error, int err);

    int fd_ = -1;
    bool discardOnClose_ = false;
    TPortError lastError_ = TPortError::None;
    int lastErrno_ = 0;
    std::string lastDevice_;
};
