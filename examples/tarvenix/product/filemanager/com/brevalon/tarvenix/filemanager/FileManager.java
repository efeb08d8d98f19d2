package com.brevalon.tarvenix.filemanager;

import java.io.File;
import java.util.Arrays;

/** The file-manager plug-in of the demo product: lists the project files of a directory. */
public final class FileManager {
  private FileManager() {}

  /** The names of the project files (".ioc") directly in {@code dir}, sorted. */
  public static String[] projectFiles(File dir) {
    String[] names = dir.list((d, name) -> name.endsWith(".ioc"));
    if (names == null) {
      return new String[0];
    }
    Arrays.sort(names);
    return names;
  }
}
