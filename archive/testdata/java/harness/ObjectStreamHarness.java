package harness;

import java.io.ByteArrayInputStream;
import java.io.ObjectInputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * Test harness around the JDK's own object serialization.
 *
 * <pre>
 *   write DIR        writes every record kind and collection sample into DIR
 *   dump FILE...     reads each stream's contents with ObjectInputStream and
 *                    prints "== NAME" and the canonical dump of each content
 * </pre>
 */
public final class ObjectStreamHarness {
  public static void main(String[] args) throws Exception {
    if (args.length >= 2 && args[0].equals("write")) {
      Fixtures.writeAll(Paths.get(args[1]));
      return;
    }
    if (args.length >= 1 && args[0].equals("dump")) {
      StringBuilder out = new StringBuilder();
      for (int i = 1; i < args.length; i++) {
        Path path = Paths.get(args[i]);
        out.append("== ").append(path.getFileName()).append('\n');
        ByteArrayInputStream bytes = new ByteArrayInputStream(Files.readAllBytes(path));
        ObjectInputStream in = new ObjectInputStream(bytes);
        // Each content is numbered on its own, like the C++ side's dump.
        while (bytes.available() > 0) out.append(Dump.of(in.readObject()));
      }
      System.out.print(out);
      return;
    }
    System.err.println("usage: ObjectStreamHarness write DIR | dump FILE...");
    System.exit(2);
  }
}
