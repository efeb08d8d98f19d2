package com.izforge.izpack.api.data;

import com.izforge.izpack.api.data.binding.OsModel;
import java.io.Serializable;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;

/** Test stand-in with the stream form of a pack's description. */
public class Pack implements Serializable {
  private static final long serialVersionUID = -7841139470853935196L;

  public long fileSize;
  public boolean hidden;
  public boolean loose;
  public boolean preselected;
  public boolean required;
  public long size;
  public boolean uninstall;
  public List<Object> children;
  public String condition;
  public List<String> dependants;
  public List<String> dependencies;
  public String description;
  public String excludeGroup;
  public String group;
  public String imageId;
  public HashSet<String> installGroups;
  public String langPackId;
  public String name;
  public HashMap<String, Object> onDeselectPacks;
  public HashMap<String, Object> onSelectPacks;
  public List<OsModel> osConstraints;
  public String parent;
  public List<Object> validators;
}
