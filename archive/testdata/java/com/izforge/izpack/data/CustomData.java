package com.izforge.izpack.data;

import com.izforge.izpack.api.data.binding.OsModel;
import java.io.Serializable;
import java.util.List;

/** Test stand-in with the stream form of a listener or uninstaller entry. */
public class CustomData implements Serializable {
  private static final long serialVersionUID = 5504496325961965576L;

  public int type;
  public List<String> contents;
  public String listenerName;
  public List<OsModel> osConstraints;
}
