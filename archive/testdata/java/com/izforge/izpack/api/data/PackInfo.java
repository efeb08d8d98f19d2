package com.izforge.izpack.api.data;

import java.io.File;
import java.io.Serializable;
import java.util.LinkedHashMap;
import java.util.List;

/** Test stand-in with the stream form of a pack catalogue entry. */
public class PackInfo implements Serializable {
  private static final long serialVersionUID = -3604642858885697783L;

  public List<ExecutableFile> executables;
  public LinkedHashMap<PackFile, File> files;
  public Pack pack;
  public List<Object> parsables;
  public List<Object> updateChecks;
}
