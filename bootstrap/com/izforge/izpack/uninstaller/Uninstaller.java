package com.izforge.izpack.uninstaller;

/** Entry of the uninstaller archive: runs the engine in uninstall mode. */
public final class Uninstaller {
  private Uninstaller() {}

  public static void main(String[] args) {
    EngineHandOver.run("uninstall", Uninstaller.class, args);
  }
}
