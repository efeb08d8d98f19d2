import java.nio.charset.StandardCharsets;

// The tools' command lines and outputs carry every text as UTF-8 in hex, so
// that no locale or shell quoting gets in the way between the tests and Java.
final class HexText {
  private HexText() {}

  static String text(String hex) {
    byte[] bytes = new byte[hex.length() / 2];
    for (int i = 0; i < bytes.length; i++) {
      bytes[i] = (byte) Integer.parseInt(hex.substring(2 * i, 2 * i + 2), 16);
    }
    return new String(bytes, StandardCharsets.UTF_8);
  }

  static String hex(String text) {
    StringBuilder out = new StringBuilder();
    for (byte b : text.getBytes(StandardCharsets.UTF_8)) out.append(String.format("%02x", b));
    return out.toString();
  }
}
