import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Properties;
import java.util.TreeSet;

// java.util.Properties for the engine's tests. Keys and values on the command
// line and in the output are UTF-8 in hex.
//
//   load FILE...             for each file: a line "== FILE", then "KEY=VALUE"
//                            in key order, or "error MESSAGE"; read with
//                            load(InputStream)
//   store FILE KEY VALUE...  store(OutputStream) of the pairs
public class PropertiesTool {
  public static void main(String[] args) throws Exception {
    if (args[0].equals("load")) {
      for (int i = 1; i < args.length; i++) {
        System.out.println("== " + args[i]);
        Properties properties = new Properties();
        try (InputStream in = new FileInputStream(args[i])) {
          properties.load(in);
        } catch (IllegalArgumentException e) {
          System.out.println("error " + e.getMessage());
          continue;
        }
        for (String key : new TreeSet<>(properties.stringPropertyNames())) {
          System.out.println(HexText.hex(key) + "=" + HexText.hex(properties.getProperty(key)));
        }
      }
    } else if (args[0].equals("store")) {
      Properties properties = new Properties();
      for (int i = 2; i + 1 < args.length; i += 2) {
        properties.setProperty(HexText.text(args[i]), HexText.text(args[i + 1]));
      }
      try (OutputStream out = new FileOutputStream(args[1])) {
        properties.store(out, null);
      }
    } else {
      throw new IllegalArgumentException(args[0]);
    }
  }
}
