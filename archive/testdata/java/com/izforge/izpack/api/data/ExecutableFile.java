package com.izforge.izpack.api.data;

import com.izforge.izpack.api.data.binding.OsModel;
import java.io.Serializable;
import java.util.List;

/** Test stand-in with the stream form of a pack's program entry. */
public class ExecutableFile implements Serializable {
  private static final long serialVersionUID = 4175489415984990405L;

  public int executionStage;
  public boolean keepFile;
  public int onFailure;
  public int type;
  public List<String> argList;
  public String condition;
  public String mainClass;
  public List<OsModel> osList;
  public String path;
}
