"""ostrel: sensor clouds as NumPy views, PCL clouds, poses and transforms,
tracked-object state and small tools of the LiDAR perception kit.

The classes and functions live in the compiled module ``ostrel._ostrel``;
this package re-exports them. See docs/python.md for a worked example, the
lifetime rules of array views and how threads and the GIL behave.
"""

from ._ostrel import (
    CombinedCloud,
    Connection,
    InvalidOrganized,
    MismatchedSlices,
    PclHVDIRCloud,
    PclXYZIRCloud,
    PolarCloud,
    Pose,
    SequenceCheck,
    SettingsConversionError,
    State,
    TransformError,
    TransformManager,
    XYZICloud,
    XYZIPclConverter,
    convert_settings,
    load_pcd,
    newline_delimit,
    overlap_matrix,
    to_pcl,
    to_sensor_cloud,
)
from . import ip

__all__ = [
    "CombinedCloud",
    "Connection",
    "InvalidOrganized",
    "MismatchedSlices",
    "PclHVDIRCloud",
    "PclXYZIRCloud",
    "PolarCloud",
    "Pose",
    "SequenceCheck",
    "SettingsConversionError",
    "State",
    "TransformError",
    "TransformManager",
    "XYZICloud",
    "XYZIPclConverter",
    "convert_settings",
    "ip",
    "load_pcd",
    "newline_delimit",
    "overlap_matrix",
    "to_pcl",
    "to_sensor_cloud",
]
