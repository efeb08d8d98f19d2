package com.brevalon.tarvenix;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.net.URISyntaxException;

/**
 * The demo product. It prints its name and version, then each argument on a line of its own
 * ("arg: " and the argument), so that whoever starts it can see exactly what it received.
 *
 * <p>With the argument "--wait" it also opens plugins/filemanager.jar of its installation
 * directory (the directory of the file it was started from) and keeps it open until the
 * process is killed, as the real product holds its plug-ins open while it runs. Once the file
 * is open it prints "holding: " and the file's path.
 */
public final class Main {
  static final String NAME = "Tarvenix";
  static final String VERSION = "6.18.1";

  // Held in a static field: a stream that became unreachable would be closed by its cleaner,
  // and the open descriptor is what tells other programs that the product is running.
  private static FileInputStream held;

  private Main() {}

  public static void main(String[] args) throws InterruptedException {
    System.out.println(NAME + " " + VERSION);
    boolean hold = false;
    for (String arg : args) {
      System.out.println("arg: " + arg);
      if (arg.equals("--wait")) {
        hold = true;
      }
    }
    System.out.flush();
    if (!hold) {
      return;
    }
    File plugin;
    try {
      plugin = new File(installationDirectory(), "plugins" + File.separator + "filemanager.jar");
    } catch (URISyntaxException | SecurityException e) {
      System.err.println(NAME + ": cannot tell the installation directory: " + e.getMessage());
      System.exit(2);
      return;
    }
    try {
      held = new FileInputStream(plugin);
    } catch (IOException e) {
      System.err.println(NAME + ": cannot open " + plugin.getPath() + ": " + e.getMessage());
      System.exit(2);
    }
    System.out.println("holding: " + plugin.getPath());
    System.out.flush();
    for (;;) {
      Thread.sleep(Long.MAX_VALUE);
    }
  }

  /** The directory holding the file that this class was loaded from. */
  static File installationDirectory() throws URISyntaxException {
    File self = new File(Main.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    return self.getAbsoluteFile().getParentFile();
  }
}
