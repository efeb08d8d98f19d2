import java.io.File;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.prefs.BackingStoreException;
import java.util.prefs.Preferences;

// Drives the JDK's user preferences for the engine's tests. Every node path,
// key and value on the command line and in the output is UTF-8 in hex, so
// that no locale gets in the way.
//
//   get NODE                 prints "KEY=VALUE" for each key, in key order
//   put NODE KEY VALUE...    puts the pairs, then flushes
//   count NODE...            prints the number of keys of each node, a line each
//   mknode NODE...           creates the nodes, then flushes
//   loop NODE PREFIX STOPKEY puts PREFIX0, PREFIX1, ... flushing after each,
//                            until STOPKEY shows up in the node (at most 120 s);
//                            prints the number of keys put
//   holdlock DIR             takes the tree's lock the way the runtime's sync
//                            does (its own native call), writes its PID to
//                            DIR/locked and holds the lock until DIR/release
//                            exists (at most 120 s)
// A failed flush prints "flush failed: MESSAGE" and exits with status 3.
public class PrefsTool {
  static void flush(Preferences node) {
    try {
      node.flush();
    } catch (BackingStoreException e) {
      System.out.println("flush failed: " + e.getMessage());
      System.out.flush();
      Runtime.getRuntime().halt(3);
    }
  }

  public static void main(String[] args) throws Exception {
    switch (args[0]) {
      case "get": {
        Preferences node = Preferences.userRoot().node(HexText.text(args[1]));
        String[] keys = node.keys();
        Arrays.sort(keys);
        for (String key : keys) {
          System.out.println(HexText.hex(key) + "=" + HexText.hex(node.get(key, null)));
        }
        break;
      }
      case "put": {
        Preferences node = Preferences.userRoot().node(HexText.text(args[1]));
        for (int i = 2; i + 1 < args.length; i += 2) {
          node.put(HexText.text(args[i]), HexText.text(args[i + 1]));
        }
        flush(node);
        break;
      }
      case "count": {
        for (int i = 1; i < args.length; i++) {
          System.out.println(Preferences.userRoot().node(HexText.text(args[i])).keys().length);
        }
        break;
      }
      case "mknode": {
        for (int i = 1; i < args.length; i++) flush(Preferences.userRoot().node(HexText.text(args[i])));
        break;
      }
      case "loop": {
        Preferences node = Preferences.userRoot().node(HexText.text(args[1]));
        String prefix = HexText.text(args[2]);
        String stop = HexText.text(args[3]);
        long deadline = System.nanoTime() + 120_000_000_000L;
        int count = 0;
        while (node.get(stop, null) == null && System.nanoTime() < deadline) {
          node.put(prefix + count, "value " + count);
          count++;
          flush(node);
        }
        System.out.println(count);
        break;
      }
      case "holdlock": {
        Preferences.userRoot();
        Class<?> store = Class.forName("java.util.prefs.FileSystemPreferences");
        Field lockFile = store.getDeclaredField("userLockFile");
        lockFile.setAccessible(true);
        Method lock = store.getDeclaredMethod("lockFile0", String.class, int.class, boolean.class);
        lock.setAccessible(true);
        Method unlock = store.getDeclaredMethod("unlockFile0", int.class);
        unlock.setAccessible(true);
        String path = ((File) lockFile.get(null)).getCanonicalPath();
        int[] result = (int[]) lock.invoke(null, path, 0600, false);
        if (result[0] == 0) {
          System.out.println("lock failed: errno " + result[1]);
          System.exit(4);
        }
        File dir = new File(args[1]);
        File temp = new File(dir, "locked.tmp");
        Files.writeString(temp.toPath(), Long.toString(ProcessHandle.current().pid()));
        temp.renameTo(new File(dir, "locked"));
        long deadline = System.nanoTime() + 120_000_000_000L;
        while (!new File(dir, "release").exists() && System.nanoTime() < deadline) {
          Thread.sleep(10);
        }
        unlock.invoke(null, result[0]);
        break;
      }
      default:
        throw new IllegalArgumentException(args[0]);
    }
  }
}
