/*
 * Writes pseudo-random text that has the look of one of several file kinds and is exactly as long
 * as asked. A table gives each kind its header, footer, padding delimiters and a function that
 * appends one record. Generate emits the header, then records while a full-sized one is sure to
 * fit, then one padding line that takes up the remainder, and the footer. The choices are drawn
 * from the single RandomSource handed in, so the bytes depend on the order of the draws: adding,
 * dropping or moving one changes what is drawn after it.
 */
#include "examples/tarvenix/text_generator.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace tarvenix {
namespace {

// Records stay well below this, so a record is only started when it surely fits.
constexpr size_t kMaxRecord = 1024;
constexpr size_t kFlushAt = 1 << 16;

template <size_t N>
std::string_view Pick(RandomSource* rng, const std::string_view (&list)[N]) {
  // N comes from the array's type, so a longer list is picked up without other edits, though it
  // shifts which entry a draw selects. For the four speeds, a draw of 0xC000000000000000 gives
  // index 3, "Very High".
  return list[rng->Below(N)];
}

void Num(std::string* out, uint64_t v) {
  // The largest uint64_t has 20 digits, so to_chars cannot run out of room and its error code need
  // not be looked at. It writes no terminating zero; r.ptr marks the end.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, r.ptr);
}

constexpr std::string_view kPeripherals[] = {
    "USART", "UART",  "LPUART", "SPI",  "I2C",  "I2S",  "TIM",  "LPTIM", "ADC",  "DAC",
    "CAN",   "FDCAN", "USB",    "SDIO", "ETH",  "QSPI", "FMC",  "SAI",   "COMP", "OPAMP",
    "RTC",   "DMA",   "CRC",    "RNG",  "HASH", "DCMI", "LTDC", "IWDG",  "WWDG", "SWD"};
constexpr std::string_view kFunctions[] = {
    "TX",   "RX",   "CK",  "CTS",  "RTS", "MISO", "MOSI", "SCK", "NSS", "SCL",  "SDA", "CH1",
    "CH2",  "CH3",  "CH4", "CH1N", "ETR", "BKIN", "IN0",  "IN1", "IN2", "IN3",  "IN4", "IN5",
    "OUT1", "OUT2", "DM",  "DP",   "D0",  "D1",   "D2",   "D3",  "CMD", "SMBA", "WS",  "MCK"};
constexpr std::string_view kPackages[] = {"LQFP32",   "LQFP48",   "LQFP64",   "LQFP100",
                                          "LQFP144",  "UFQFPN28", "UFQFPN48", "WLCSP49",
                                          "TFBGA100", "UFBGA176", "TSSOP20",  "SO8N"};
constexpr std::string_view kCores[] = {"BVC0", "BVC0+", "BVC3", "BVC4F", "BVC7F", "BVC33"};
// None of the words holds a quote, an angle bracket or an ampersand, so they go into XML
// attributes and HTML text unescaped. The longest has 13 letters, which the record size limit has
// to allow for.
constexpr std::string_view kWords[] = {"the",        "mode",
                                       "clock",      "pin",
                                       "value",      "is",
                                       "set",        "to",
                                       "when",       "enabled",
                                       "output",     "input",
                                       "speed",      "selects",
                                       "a",          "of",
                                       "for",        "each",
                                       "channel",    "and",
                                       "interrupt",  "priority",
                                       "level",      "source",
                                       "divider",    "prescaler",
                                       "trigger",    "event",
                                       "transfer",   "buffer",
                                       "size",       "in",
                                       "bytes",      "bits",
                                       "parity",     "stop",
                                       "baud",       "rate",
                                       "timeout",    "filter",
                                       "sampling",   "time",
                                       "resolution", "alignment",
                                       "data",       "direction",
                                       "master",     "slave",
                                       "address",    "peripheral",
                                       "memory",     "increment",
                                       "circular",   "normal",
                                       "low",        "high",
                                       "very",       "pull-up",
                                       "pull-down",  "no",
                                       "default",    "configuration",
                                       "parameter",  "this",
                                       "must",       "be",
                                       "between",    "minimum",
                                       "maximum",    "frequency",
                                       "voltage",    "range",
                                       "power",      "consumption",
                                       "wake-up",    "sleep",
                                       "standby",    "reset",
                                       "register",   "field",
                                       "bit",        "used",
                                       "by",         "generated",
                                       "code",       "project",
                                       "device",     "family",
                                       "package",    "option"};
constexpr std::string_view kGroups[] = {
    "Basic Parameters", "Advanced Parameters", "Clock Parameters", "DMA Settings",
    "NVIC Settings",    "GPIO Settings",       "Low Power",        "User Constants"};
constexpr std::string_view kFields[] = {"BaudRate",         "WordLength",     "StopBits",
                                        "Parity",           "Mode",           "HwFlowCtl",
                                        "OverSampling",     "Prescaler",      "Period",
                                        "ClockDivision",    "Direction",      "DataSize",
                                        "CLKPolarity",      "CLKPhase",       "FirstBit",
                                        "Timing",           "OwnAddress1",    "AddressingMode",
                                        "Resolution",       "ScanConvMode",   "ContinuousConvMode",
                                        "ExternalTrigConv", "NbrOfConversion"};
constexpr std::string_view kGpioModes[] = {"Alternate Function Push Pull",
                                           "Alternate Function Open Drain",
                                           "Output Push Pull",
                                           "Input mode",
                                           "Analog mode",
                                           "External Interrupt"};
constexpr std::string_view kPulls[] = {"No pull-up and no pull-down", "Pull-up", "Pull-down"};
constexpr std::string_view kSpeeds[] = {"Low", "Medium", "High", "Very High"};
constexpr char kBase64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void Words(std::string* out, RandomSource* rng, uint64_t min, uint64_t max) {
  uint64_t n = rng->Between(min, max);
  for (uint64_t i = 0; i < n; ++i) {
    if (i > 0) out->push_back(' ');
    out->append(Pick(rng, kWords));
  }
}

// Gives names such as TIM3_CH1. The two parts are drawn separately, so pairs like CRC5_MOSI turn
// up as well.
void Signal(std::string* out, RandomSource* rng) {
  out->append(Pick(rng, kPeripherals));
  Num(out, rng->Between(1, 8));
  out->push_back('_');
  out->append(Pick(rng, kFunctions));
}

void DeviceRecord(std::string* out, RandomSource* rng, uint64_t index) {
  // One draw from 0 to 9 sets the shape: 0 gives a single IP line, 1 a power pin, and the rest I/O
  // pins.
  uint64_t r = rng->Below(10);
  if (r == 0) {
    std::string_view p = Pick(rng, kPeripherals);
    out->append("\t<IP InstanceName=\"").append(p);
    Num(out, rng->Between(1, 8));
    out->append("\" Name=\"").append(p).append("\" Version=\"bv").append(p).append("_v");
    Num(out, rng->Between(1, 3));
    out->append("_");
    Num(out, rng->Below(4));
    out->append("\"/>\n");
    return;
  }
  out->append("\t<Pin Name=\"P");
  out->push_back(static_cast<char>('A' + rng->Below(11)));
  Num(out, rng->Below(16));
  out->append("\" Position=\"");
  // The position follows the record index, so positions rise through the file but skip a number
  // wherever an IP line took an index.
  Num(out, index + 1);
  out->append("\" Ball=\"");
  out->push_back(static_cast<char>('A' + rng->Below(16)));
  Num(out, rng->Between(1, 16));
  out->append(r == 1 ? "\" Type=\"Power\">\n" : "\" Type=\"I/O\">\n");
  for (uint64_t n = rng->Between(1, 4); n > 0; --n) {
    out->append("\t\t<Signal AF=\"AF");
    Num(out, rng->Below(16));
    out->append("\" Name=\"");
    Signal(out, rng);
    out->append("\"/>\n");
  }
  out->append("\t\t<Signal IOModes=\"Input,Output,Analog,EVENTOUT,EXTI\" Name=\"GPIO\"/>\n");
  out->append("\t</Pin>\n");
}

void FamilyRecord(std::string* out, RandomSource* rng, uint64_t index) {
  // Built apart because Name, RefName and RPN all repeat it. F, 407, V and G give BV32F407VG;
  // nothing compares it with earlier names, so two records may share one.
  std::string name = "BV32";
  name.push_back("FLGHUW"[rng->Below(6)]);
  Num(&name, rng->Between(100, 999));
  name.push_back("CRVZ"[rng->Below(4)]);
  name.push_back("468BCEGI"[rng->Below(8)]);
  out->append("\t\t<Mcu Name=\"").append(name).append("Tx\" PackageName=\"");
  out->append(Pick(rng, kPackages)).append("\" RefName=\"").append(name);
  out->append("Tx\" RPN=\"").append(name).append("\">\n\t\t\t<Core>");
  out->append(Pick(rng, kCores)).append("</Core>\n\t\t\t<Frequency>");
  Num(out, 16 * rng->Between(1, 30));
  out->append("</Frequency>\n\t\t\t<Ram>");
  // Sizes are powers of two: 4 << 0 to 4 << 7 gives 4 to 512 here, and 16 to 2048 for the flash
  // below.
  Num(out, uint64_t{4} << rng->Below(8));
  out->append("</Ram>\n\t\t\t<Flash>");
  Num(out, uint64_t{16} << rng->Below(8));
  out->append("</Flash>\n\t\t\t<IONb>");
  Num(out, rng->Between(10, 168));
  out->append("</IONb>\n\t\t\t<Voltage Max=\"3.6\" Min=\"1.");
  Num(out, rng->Between(10, 99));
  out->append("\"/>\n\t\t\t<Current Lowest=\"");
  Num(out, rng->Below(10));
  out->append(".");
  Num(out, rng->Between(10, 99));
  out->append("\" Run=\"");
  Num(out, rng->Between(30, 400));
  out->append("\" Standby=\"0.");
  Num(out, rng->Between(100, 999));
  out->append("\"/>\n\t\t\t<Temperature Max=\"");
  out->append(rng->Below(2) ? "85" : "125");
  out->append("\" Min=\"-40\"/>\n");
  for (uint64_t n = rng->Between(1, 4); n > 0; --n) {
    out->append("\t\t\t<PeripheralNumber MaxOccurs=\"");
    Num(out, rng->Between(1, 8));
    out->append("\" Type=\"").append(Pick(rng, kPeripherals)).append("\"/>\n");
  }
  out->append("\t\t</Mcu>\n");
  (void)index;
}

void ParameterRecord(std::string* out, RandomSource* rng, uint64_t index) {
  std::string_view p = Pick(rng, kPeripherals);
  std::string_view f = Pick(rng, kFields);
  out->append("\t<RefParameter Comment=\"");
  Words(out, rng, 2, 5);
  out->append("\" DefaultValue=\"").append(p).append("_").append(f).append("_");
  Num(out, rng->Below(8));
  out->append("\" Group=\"").append(Pick(rng, kGroups)).append("\" Name=\"").append(f);
  Num(out, index);
  out->append("\" Type=\"list\">\n");
  for (uint64_t n = rng->Between(2, 5); n > 0; --n) {
    out->append("\t\t<PossibleValue Comment=\"");
    Words(out, rng, 1, 3);
    // Peripheral and field were drawn once at the top, so the default and the listed values share
    // a prefix such as SPI_Mode_; only the final digit varies.
    out->append("\" Value=\"").append(p).append("_").append(f).append("_");
    Num(out, rng->Below(8));
    out->append("\"/>\n");
  }
  out->append("\t</RefParameter>\n");
}

void CodeRecord(std::string* out, RandomSource* rng, uint64_t index) {
  std::string_view p = Pick(rng, kPeripherals);
  std::string inst(p);
  Num(&inst, rng->Between(1, 8));
  // One record in four on average is a short conditional block; the rest are full init functions.
  if (rng->Below(4) == 0) {
    out->append("[#if ${").append(inst).append("_dma} == \"true\"]\n  bv_dma_link(&h");
    out->append(inst).append(", ").append(rng->Below(2) ? "rx" : "tx").append(", &hdma_");
    out->append(inst).append(");\n[/#if]\n");
    return;
  }
  out->append("/* ${user_code_begin} ").append(inst).append("_Init ");
  Num(out, index);
  out->append(" */\nstatic void ").append(inst).append("_Init(void)\n{\n");
  for (uint64_t n = rng->Between(2, 6); n > 0; --n) {
    std::string_view f = Pick(rng, kFields);
    out->append("  h").append(inst).append(".Init.").append(f).append(" = ");
    // Half of the settings on average become a template placeholder such as ${SPI3_Mode}, the
    // others a number: either 0 to 63, or 1200 doubled up to seven times, at most 153600.
    if (rng->Below(2)) {
      out->append("${").append(inst).append("_").append(f).append("}");
    } else {
      Num(out, rng->Below(2) ? rng->Below(64) : uint64_t{1200} << rng->Below(8));
    }
    out->append(";\n");
  }
  out->append("  if (bv_").append(p).append("_init(&h").append(inst);
  out->append(") != BV_OK)\n  {\n    error_handler();\n  }\n}\n\n");
}

void HtmlRecord(std::string* out, RandomSource* rng, uint64_t index) {
  // About one row in eight holds prose. Its cell spans six columns to match the six cells that the
  // other rows write, so a change to one needs the other.
  if (rng->Below(8) == 0) {
    out->append("<tr><td colspan=\"6\"><p>");
    Words(out, rng, 6, 20);
    out->append(".</p></td></tr>\n");
    return;
  }
  out->append("<tr><td class=\"pin\">P");
  out->push_back(static_cast<char>('A' + rng->Below(11)));
  Num(out, rng->Below(16));
  out->append("</td><td>");
  Signal(out, rng);
  out->append("</td><td>").append(Pick(rng, kGpioModes)).append("</td><td>");
  // Two draws share one chained expression. Since C++17 each call in such a chain is finished
  // before the next one's arguments are evaluated, so the pull is always drawn before the speed.
  out->append(Pick(rng, kPulls)).append("</td><td>").append(Pick(rng, kSpeeds));
  out->append("</td><td>label_");
  Num(out, index);
  out->append("</td></tr>\n");
}

void PlainRecord(std::string* out, RandomSource* rng, uint64_t index) {
  // Every sixth record is a heading, numbered from the index: 0 gives "1. ", 6 gives "2. ". The
  // records between are paragraphs.
  if (index % 6 == 0) {
    Num(out, index / 6 + 1);
    out->append(". ");
    Words(out, rng, 2, 5);
    out->append("\n\n");
    return;
  }
  size_t column = 0;
  // At worst 60 words of 13 letters, 59 separators and the 3 closing bytes come to 842, under
  // kMaxRecord; raising the count must keep to that limit.
  for (uint64_t n = rng->Between(20, 60); n > 0; --n) {
    std::string_view w = Pick(rng, kWords);
    if (column + w.size() > 72) {
      out->push_back('\n');
      column = 0;
    } else if (column > 0) {
      out->push_back(' ');
      ++column;
    }
    out->append(w);
    column += w.size();
  }
  out->append(".\n\n");
}

void Base64Record(std::string* out, RandomSource* rng, uint64_t) {
  for (int i = 0; i < 64; ++i) out->push_back(kBase64Chars[rng->Below(64)]);
  out->push_back('\n');
}

// A padding line of exactly `n` bytes between `open` and `close`, made of text that is
// harmless inside every dialect's comments (no "--", no "*/").
void CommentPad(std::string* out, size_t n, std::string_view open, std::string_view close) {
  constexpr std::string_view kFiller = "reserved for later use ";
  out->append(open);
  // Needs n >= open.size() + close.size(), or the unsigned subtraction wraps; at equality no
  // filler is written. With n = 40 and the XML delimiters of 6 and 5 bytes, 29 bytes remain: the
  // 23-byte filler once and then its first 6, "reserv".
  for (size_t left = n - open.size() - close.size(); left > 0;) {
    size_t k = std::min(left, kFiller.size());
    out->append(kFiller.substr(0, k));
    left -= k;
  }
  out->append(close);
}

// What sets one file kind apart. The views do not own their text, so it has to outlive the
// Dialect. A record function must only append to `out`, because Generate measures a record by how
// much the buffer grew.
struct Dialect {
  std::string_view header;
  std::string_view footer;
  std::string_view pad_open;
  std::string_view pad_close;
  void (*record)(std::string* out, RandomSource* rng, uint64_t index);
};

constexpr std::string_view kXmlDecl =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";

// Everything here is static: the headers joined at run time are built once, on the first call, and
// must be declared before the Dialects whose views point into them. The returned reference stays
// valid after the call for the same reason.
const Dialect& DialectOf(TextKind kind) {
  static const std::string device_header =
      std::string(kXmlDecl) +
      "<Mcu ClockTree=\"BV32\" DbVersion=\"V6.18.1\" Family=\"BV32\" "
      "xmlns=\"urn:brevalon:tarvenix:mcu\">\n";
  static const std::string families_header =
      std::string(kXmlDecl) +
      "<Families xmlns=\"urn:brevalon:tarvenix:families\">\n\t<Family Name=\"BV32\">\n";
  static const std::string parameter_header =
      std::string(kXmlDecl) +
      "<IP DBVersion=\"V6.18.1\" Name=\"Parameters\" xmlns=\"urn:brevalon:tarvenix:ip\">\n";
  static const Dialect kDevice{device_header, "</Mcu>\n", "\t<!-- ", " -->\n", DeviceRecord};
  static const Dialect kFamilies{families_header, "\t</Family>\n</Families>\n", "\t<!-- ", " -->\n",
                                 FamilyRecord};
  static const Dialect kParameter{parameter_header, "</IP>\n", "\t<!-- ", " -->\n",
                                  ParameterRecord};
  static const Dialect kCode{"[#ftl]\n/* Code template of Tarvenix 6.18.1 */\n\n",
                             "/* end of template */\n", "/* ", " */\n", CodeRecord};
  static const Dialect kHtmlPage{
      "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>Tarvenix</title></head>\n"
      "<body>\n<table class=\"config\">\n",
      "</table>\n</body>\n</html>\n", "<!-- ", " -->\n", HtmlRecord};
  static const Dialect kPlain{"", "", "", "\n", PlainRecord};
  static const Dialect kKey{"-----BEGIN CERTIFICATE-----\n", "-----END CERTIFICATE-----\n", "",
                            "\n", Base64Record};
  // There is no default label, so compilers can warn when a new TextKind has no case.
  switch (kind) {
    case TextKind::kDeviceXml:
      return kDevice;
    case TextKind::kFamiliesXml:
      return kFamilies;
    case TextKind::kParameterXml:
      return kParameter;
    case TextKind::kCodeTemplate:
      return kCode;
    case TextKind::kHtml:
      return kHtmlPage;
    case TextKind::kPlainText:
      return kPlain;
    case TextKind::kBase64:
      return kKey;
  }
  return kPlain;
}

}  // namespace

// The padding line is written even when it has no filler, so its delimiters count towards the
// smallest file.
uint64_t TextGenerator::MinSize() const {
  const Dialect& d = DialectOf(kind_);
  return d.header.size() + d.footer.size() + d.pad_open.size() + d.pad_close.size();
}

// Requires size >= MinSize(): the sizes are unsigned, and a smaller one would wrap `left` to a
// huge count. A size equal to the minimum skips the loop and gives the header, a padding line
// without filler and the footer.
void TextGenerator::Generate(uint64_t size, RandomSource* rng, ByteSink* sink) const {
  const Dialect& d = DialectOf(kind_);
  const uint64_t min_pad = d.pad_open.size() + d.pad_close.size();
  // Bytes still to come before the footer.
  uint64_t left = size - d.header.size() - d.footer.size();
  std::string out;
  out.reserve(kFlushAt + kMaxRecord);
  out.append(d.header);
  // Each round keeps left >= min_pad, which the padding step needs. In the device dialect the
  // delimiters take 11 bytes, so records go on while at least 1035 bytes remain, and 11 to 1034
  // are left for padding.
  for (uint64_t index = 0; left >= kMaxRecord + min_pad; ++index) {
    size_t before = out.size();
    d.record(&out, rng, index);
    size_t n = out.size() - before;
    if (n + min_pad > left) {
      // Never reached with the records above; if one grows past kMaxRecord, the exact
      // size still wins over that record.
      out.resize(before);
      break;
    }
    left -= n;
    if (out.size() >= kFlushAt) {
      sink->Append(out);
      // The buffer is reused, so the sink must be finished with the bytes when Append returns.
      out.clear();
    }
  }
  if (kind_ == TextKind::kBase64) {
    // Key files pad with key text: a shorter last line.
    for (uint64_t i = 0; i + 1 < left; ++i) out.push_back(kBase64Chars[rng->Below(64)]);
    // The loop stopped one short of `left`, so this newline is the last of those bytes and the
    // footer starts on its own line.
    out.push_back('\n');
  } else {
    CommentPad(&out, static_cast<size_t>(left), d.pad_open, d.pad_close);
  }
  // `left` has been used up exactly by now, so the footer brings the total to `size`.
  out.append(d.footer);
  sink->Append(out);
}

}  // namespace tarvenix
