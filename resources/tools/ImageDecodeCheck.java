import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.ByteBuffer;
import java.security.MessageDigest;
import java.util.HexFormat;
import javax.imageio.ImageIO;

/**
 * Decodes pictures with the JDK's own image readers and prints one line per file: the path,
 * the width, the height and the SHA-256 of the pixels as big-endian ARGB words, row by row.
 * It is the independent reader that resources_test.py holds the hand-written PNG and GIF
 * encoders against. Run as a single source file: java ImageDecodeCheck.java FILE...
 */
public class ImageDecodeCheck {
  public static void main(String[] args) throws Exception {
    int status = 0;
    for (String path : args) {
      BufferedImage image = ImageIO.read(new File(path));
      if (image == null) {
        System.out.println(path + " no-reader");
        status = 1;
        continue;
      }
      int width = image.getWidth();
      int height = image.getHeight();
      MessageDigest sha = MessageDigest.getInstance("SHA-256");
      int[] row = new int[width];
      ByteBuffer bytes = ByteBuffer.allocate(4 * width);
      for (int y = 0; y < height; y++) {
        image.getRGB(0, y, width, 1, row, 0, width);
        bytes.clear();
        bytes.asIntBuffer().put(row);
        sha.update(bytes.array());
      }
      System.out.println(
          path + " " + width + " " + height + " " + HexFormat.of().formatHex(sha.digest()));
    }
    System.exit(status);
  }
}
