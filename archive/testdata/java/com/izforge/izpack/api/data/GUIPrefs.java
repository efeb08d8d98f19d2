package com.izforge.izpack.api.data;

import java.io.Serializable;
import java.util.TreeMap;

/** Test stand-in with the stream form of the graphical display preferences. */
public class GUIPrefs implements Serializable {
  private static final long serialVersionUID = -9081878949718963824L;

  public int height;
  public boolean resizable;
  public int width;
  public TreeMap<String, String> lookAndFeelMapping;
  public TreeMap<String, String> modifier;
}
