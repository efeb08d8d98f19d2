package com.izforge.izpack.api.data;

import com.izforge.izpack.api.data.binding.OsModel;
import com.izforge.izpack.api.handler.DefaultConfigurationHandler;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;

/** Test stand-in with the stream form of a wizard panel record. */
public class Panel extends DefaultConfigurationHandler {
  private static final long serialVersionUID = 8886445274940938809L;

  public enum ConfirmQuitType { DYNAMIC, CONFIRM, SILENT }

  public boolean displayHidden;
  public boolean readonly;
  public HashSet<String> affectedVariableNames;
  public String className;
  public String condition;
  public ConfirmQuitType confirmQuitType;
  public String displayHiddenCondition;
  public ArrayList<Object> helps;
  public ArrayList<OsModel> osConstraints;
  public String panelId;
  public List<Object> postValidationActions;
  public List<Object> preActivationActions;
  public List<Object> preConstructionActions;
  public List<Object> preValidationActions;
  public String readonlyCondition;
  public HashMap<String, String> validatorConditionIds;
  public HashMap<String, Object> validatorConfiguration;
  public ArrayList<Object> validators;
}
