// The serial transport: every command frame opens the port, goes out with its
// check byte and closes the port again, so the port is free between frames.
#include "logic/uCfg.h"
#include "logic/uFnc.h"

namespace uFnc {

std::unique_ptr<TCommPortDriver> PortDriver;
std::function<void()> OnNeedPort;

void Initialize()
{
    uAD9854::InitRegisters();
    uAD9854::SendFrame = SendFrame;
}

// CRC-8/MAXIM (Dallas 1-Wire): reflected polynomial 0x8C, initial value 0.
std::uint8_t Crc8(const std::uint8_t* bytes, std::size_t count)
{
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t byte = bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            const bool mix = ((crc ^ byte) & 1) != 0;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

void SendFrame(const uAD9854::CommandFrame& frame)
{
    uAD9854::CommandFrame buffer = frame;
    // An error from the port set-up travels to the operation that caused the
    // frame; PortDriver stays absent so the next frame asks again.
    if (!PortDriver && OnNeedPort)
        OnNeedPort();
    if (!PortDriver || !PortDriver->Connect())
        return;
    buffer[7] = Crc8(buffer.data(), 7);
    PortDriver->SendData(buffer.data(), buffer.size());
    PortDriver->Disconnect();
}

void OpenPort(std::uint8_t number)
{
    if (!PortDriver)
        PortDriver = std::make_unique<TCommPortDriver>();
    PortDriver->MappingFile = uCfg::SettingsFilePath();
    // Port 0 wraps to index 255, the 256th port.
    PortDriver->ComPort = static_cast<std::uint8_t>(number - 1);
    PortDriver->ComPortSpeed = br9600;
    PortDriver->ComPortStopBits = sb1BITS;
    PortDriver->ComPortParity = ptNONE;
    PortDriver->ComPortDataBits = db8BITS;
}

} // namespace uFnc
