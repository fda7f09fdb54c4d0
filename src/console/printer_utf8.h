// The UTF-8 printer: a printer device in front of another that hands it each code page 437 byte
// as its character in UTF-8, for print services and files read as UTF-8. Bytes below 0x80
// (ASCII, and the control bytes CR, LF and the others) go unchanged; 0x80-0xFF become their
// glyphs. The column rules stay those of the code page 437 bytes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/printer_device.h"

namespace console {

// What a printer receives: code page 437 bytes, or their UTF-8 form.
enum class PrinterEncoding { Cp437, Utf8 };

// Reads an ANNUARIO_PRINTER_ENCODING value: "utf-8" (or "utf8") and "cp437", in any case. A
// null or empty value leaves `encoding` empty. False when the value names no encoding.
bool ParsePrinterEncoding(const char* value, std::optional<PrinterEncoding>& encoding);

class Utf8Printer final : public PrinterDevice {
 public:
  explicit Utf8Printer(std::unique_ptr<PrinterDevice> device);

  // Hands the UTF-8 form of the bytes to the device. A byte counts as accepted when the whole
  // of its UTF-8 form was; where `offer_end` ends the offer, the device still finishes the form
  // of the byte it has begun.
  PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                     const PrinterOfferEnd& offer_end) override;
  // Ends the device's printout.
  PrinterStatus EndPrintout() override;

 private:
  std::unique_ptr<PrinterDevice> device_;
  std::string converted_;  // the UTF-8 form of the last block, its storage kept between blocks
};

}  // namespace console
