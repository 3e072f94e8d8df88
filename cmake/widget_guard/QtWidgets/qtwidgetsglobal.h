// Placed before Qt's include folders for targets that must stay free of
// widgets (the data layer and the edge server): every QtWidgets header
// includes this one first.
#error "This target must not include widget headers: keep screens in ui/."
