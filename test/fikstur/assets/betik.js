window.ZARV_DENEME="çğış";
