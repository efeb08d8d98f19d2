package com.izforge.izpack.api.data;

import com.izforge.izpack.api.data.binding.OsModel;
import java.io.File;
import java.io.Serializable;
import java.util.List;
import java.util.Map;

/** Test stand-in with the stream form of a pack's file or directory. */
public class PackFile implements Serializable {
  private static final long serialVersionUID = -834377078706854909L;

  public int instanceId;
  public boolean isDirectory;
  public long length;
  public long mtime;
  public boolean pack200Jar;
  public long size;
  public long streamOffset;
  public Map<String, Object> additionals;
  public Blockable blockable;
  public String condition;
  public PackFile linkedPackFile;
  public List<OsModel> osConstraints;
  public OverrideType override;
  public String overrideRenameTo;
  public Map<String, String> pack200Properties;
  public File packedFile;
  public String relativePath;
  public String streamResourceName;
  public String targetPath;
}
