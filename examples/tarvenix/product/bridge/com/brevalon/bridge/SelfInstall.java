package com.brevalon.bridge;

import java.io.IOException;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * Self-installation of the tool-integration plug-in, run once by the installer with
 * {@code java -cp <this jar> com.brevalon.bridge.SelfInstall}.
 *
 * <p>It registers the plug-in for the current user by writing the marker file
 * {@code <user.home>/.tarvenix-bridge/installed}, which records the plug-in version, the
 * archive it was run from and the working directory, and exits 0. When the environment
 * variable TARVENIX_BRIDGE_SELFINSTALL_FAIL is set (to any value, the empty one too) it
 * writes nothing, prints the reason on standard error and exits 3; an error while writing the
 * marker exits 1.
 */
public final class SelfInstall {
  static final String VERSION = "1.4.2";
  static final String FAIL_VARIABLE = "TARVENIX_BRIDGE_SELFINSTALL_FAIL";

  private SelfInstall() {}

  public static void main(String[] args) {
    if (System.getenv(FAIL_VARIABLE) != null) {
      System.err.println("devtools-bridge: self-installation refused: " + FAIL_VARIABLE + " is set");
      System.exit(3);
    }
    Path marker = Paths.get(System.getProperty("user.home"), ".tarvenix-bridge", "installed");
    try {
      Path archive =
          Paths.get(SelfInstall.class.getProtectionDomain().getCodeSource().getLocation().toURI());
      String text = "devtools-bridge " + VERSION + "\n"
          + "archive=" + archive + "\n"
          + "working-directory=" + Paths.get("").toAbsolutePath() + "\n";
      Files.createDirectories(marker.getParent());
      Files.write(marker, text.getBytes(StandardCharsets.UTF_8));
    } catch (IOException | URISyntaxException e) {
      System.err.println("devtools-bridge: cannot write " + marker + ": " + e);
      System.exit(1);
    }
    System.out.println("devtools-bridge " + VERSION + " installed: " + marker);
  }
}
