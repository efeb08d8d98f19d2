package com.izforge.izpack.installer.bootstrap;

import com.izforge.izpack.uninstaller.EngineHandOver;

/** Entry of the installer archive: runs the engine in install mode. */
public final class Installer {
  private Installer() {}

  public static void main(String[] args) {
    EngineHandOver.run("install", Installer.class, args);
  }
}
