package com.izforge.izpack.api.data.binding;

import java.io.Serializable;

/** Test stand-in with the stream form of an operating-system constraint. */
public class OsModel implements Serializable {
  private static final long serialVersionUID = -736021339243205276L;

  public String arch;
  public String family;
  public String jre;
  public String name;
  public String version;
}
